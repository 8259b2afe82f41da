#include "platform/QtServices.h"
#include "common/TestSupport.h"
#include "platform/QtText.h"

#include <QFile>
#include <QPrinterInfo>

#include <gtest/gtest.h>

TEST(QtText, BoundaryConversionIsByteExact) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(FromQString(ToQString(all)), all);
    EXPECT_EQ(ToQString(W("Ёж")), QString::fromUtf8("Ёж"));
    EXPECT_EQ(FromQString(QString::fromUtf8("中")), "?");
}

TEST(QtSettingsStore, PersistsAndMatchesWithoutRegardToCase) {
    TTempDir dir;
    const QString file = QString::fromStdString((dir.Path() / "registry.ini").string());
    {
        TQtSettingsStore store(file);
        EXPECT_TRUE(store.WriteString("\\Software\\Tavrel\\Marovind", "pos_frmMain",
                                      W("10;20;300;400;Окно")));
        EXPECT_TRUE(store.WriteString("\\Software\\Tavrel\\Marovind", "favorite_0", "a.htm"));
        EXPECT_TRUE(store.DeleteValue("\\software\\tavrel\\marovind", "FAVORITE_0"));
    }
    // A new store over the same file sees what the first one wrote.
    TQtSettingsStore again(file);
    EXPECT_EQ(again.ReadString("\\SOFTWARE\\TAVREL\\MAROVIND", "POS_FRMMAIN").value_or("?"),
              W("10;20;300;400;Окно"));
    EXPECT_FALSE(again.ReadString("\\Software\\Tavrel\\Marovind", "favorite_0").has_value());
    // Nothing is written beside the program under a registry-looking name.
    EXPECT_FALSE(QFile::exists(QStringLiteral("HKEY_CURRENT_USER")));
}

TEST(QtShell, ThereIsAlwaysADefaultPrinterQtCanPrintTo) {
    // The system's default printer, or where the system has none, the PDF printer.
    const std::string printer = TQtShell().DefaultPrinter();
    EXPECT_FALSE(printer.empty());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(printer, PdfPrinterName());
    }
}

// The system's filters, written for the original dialogs as "description|pattern" pairs or as a
// bare pattern, reach Qt's dialog as "description (patterns)" filters.
TEST(QtDialogs, FiltersBecomeQtNameFilters) {
    const struct {
        std::string Filter; // Windows-1251
        QStringList Expected;
    } cases[] = {
        {"*.jpg|*.jpg|*.*|*.*",
         {QString::fromUtf8("Рисунок JPEG (*.jpg)"), QString::fromUtf8("Все файлы (*)")}},
        {W("Рисунки|*.jpg;*.jpeg|Все|*.*"),
         {QString::fromUtf8("Рисунки (*.jpg *.jpeg)"), QString::fromUtf8("Все (*)")}},
        {W("Документ (*.doc)|*.doc"), {QString::fromUtf8("Документ (*.doc)")}},
        {"*.png|*.png", {QString::fromUtf8("Рисунок PNG (*.png)")}},
        {"*.xyz|*.xyz|*.*",
         {QString::fromUtf8("Файлы XYZ (*.xyz)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.pdf", {QString::fromUtf8("Документ PDF (*.pdf)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.doc", {QString::fromUtf8("Документ Word (*.doc)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.htm;*.html",
         {QString::fromUtf8("Страница HTML (*.htm *.html)"), QString::fromUtf8("Все файлы (*)")}},
        {"|*.bmp", {QString::fromUtf8("Рисунок BMP (*.bmp)")}},
        {"A||B|*.gif", {QString::fromUtf8("B (*.gif)")}},
        {"", {}},
        {"*", {}},
        {"*.*", {}},
        {" * ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogNameFilters(c.Filter), c.Expected) << c.Filter;
    // No filter passes a "|" on to the dialog.
    for (const auto& c : cases)
        for (const QString& f : DialogNameFilters(c.Filter))
            EXPECT_FALSE(f.contains(u'|')) << f.toStdString();
}
