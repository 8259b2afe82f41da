#pragma once
// "html_grid": an HTML view showing a table read from a data file (tables/GridHtml.h). It is an
// HTML view in every other respect: links, scrolling, printing.

#include "tables/GridHtml.h"
#include "viewer/SkHtml.h"

#include <string>

class TskHtmlGrid : public TSkHtml {
public:
    explicit TskHtmlGrid(QWidget* parent);

    TGridHtml Table;
    bool Center = false;

    // Switching it on shows the table; while off, nothing is rendered (the keys are applied so).
    void SetAutoRefresh(bool on);
    // The data file by name (an archive entry or a disc file); a file the table cannot take is
    // said in a message and the table stays as it was.
    void LoadData(const std::string& name);
    void Refresh();

private:
    bool AutoRefresh = true;
};
