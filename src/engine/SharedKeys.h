#pragma once
// The keys many object types share, each written once: "anchor", "hint", "action", "font",
// the size limits and the plain "skin" (a theme object), plus the two richer skins of buttons,
// combo boxes and windows. A type's key table names the shared keys it takes.

#include "engine/ObjectTypes.h"

#include <initializer_list>
#include <string>

class QWidget;

// Adds the shared keys of those names to a type's table: "anchor", "hint", "action", "font",
// "min_width", "max_width", "min_height", "max_height", "skin".
void AddSharedKeys(TKeyTable& table, std::initializer_list<const char*> names);

// "skin" of buttons and combo boxes: a theme object, then a skin file of their own.
void ApplyControlSkin(TSkStract& engine, QWidget* widget, const std::string& value);
// "skin" of a window: a skin file below the program folder, then a theme object.
void ApplyWindowSkin(TSkStract& engine, QWidget* window, const std::string& value);

// "font": only the parts the value names change; the colour only when it names one.
void ApplyFont(QWidget* widget, const std::string& value);
// A font a "font" key asked for outweighs the skin's rules: written once all keys are read.
void WriteFontRule(QWidget* widget);
