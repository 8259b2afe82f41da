#pragma once
// Theme objects: the name that selects a control's rules in a skin's style sheet (the "theme"
// dynamic property: *[theme="default"] { ... }). Skin files themselves are read above the
// platform, where the archive is (SkinControl/SkinFile.h).

#include <string>

class QWidget;

void SetThemeObject(QWidget* control, const std::string& themeObject);
std::string ThemeObject(const QWidget* control);
