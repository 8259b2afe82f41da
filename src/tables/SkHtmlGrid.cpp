/*
 * Shows a TGridHtml as a page in an HTML view, rebuilding the page from the table on each refresh
 * while AutoRefresh is on.
 */
#include "tables/SkHtmlGrid.h"

#include "archive/ResourceLoaders.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"

#include <QPalette>
#include <QTextBrowser>

TskHtmlGrid::TskHtmlGrid(QWidget* parent) : TSkHtml(parent) {
    QPalette page = Viewer->palette();
    page.setColor(QPalette::Base, Qt::white);
    Viewer->setPalette(page);
}

void TskHtmlGrid::SetAutoRefresh(bool on) {
    AutoRefresh = on;
    // Switching it on renders at once.
    if (on)
        Refresh();
}

void TskHtmlGrid::LoadData(const std::string& name) {
    if (Table.LoadFromLines(LoadPackStrings(name)) == TGridLoad::TooLarge)
        Dialogs().ShowMessage(cp1251::FromUtf8("Слишком большая таблица: ") + name);
    // Refresh runs even after a failed load, so the table shows as it was.
    Refresh();
}

void TskHtmlGrid::Refresh() {
    if (!AutoRefresh)
        return;
    const TStrings& lines = Table.BuildHtml();
    if (!Center) {
        LoadLines(lines);
        return;
    }
    std::string html;
    // The lines are joined with CRLF, as LoadLines joins them, before the centring wrap.
    for (const std::string& line : lines)
        html += line + "\r\n";
    LoadCentered(html, "center");
}
