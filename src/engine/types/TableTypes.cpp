// Tables, the picture strip and charts: "html_grid", "list_img" and "diagram".

#include "engine/SharedKeys.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkButtons.h"
#include "chart/SkDiagram.h"
#include "engine/SkHelpers.h"
#include "platform/Codec1251.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/Theme.h"
#include "strip/ListImg.h"
#include "tables/SkGrid.h"
#include "tables/SkHtmlGrid.h"
#include "viewer/SkHtml.h"

#include <QMenu> // SkButtons.h keeps a guarded pointer to one
#include <QPalette>
#include <QTextBrowser>
#include <QTextDocument>

#include <string>

namespace {

// A key of the HTML view's own that "html_grid" shares, as the view reads it.
TKeyHandler HtmlKey(const TObjectTypes& types, const std::string& key) {
    // The "html" type must already be registered, which is why RegisterTableTypes runs after the
    // HTML view; at() throws std::out_of_range for a key the view lacks, and the handler is
    // returned as a copy.
    return types.Find("html")->Keys.at(key);
}

// A font key with its colour: what the value leaves out stays as it was.
template <typename T> TKeyHandler FontKey(QFont T::*font, QColor T::*color) {
    // The spec starts from the control's current family, point size and colour, then FontFromText
    // overwrites whatever the value names. The result goes back into both members, and update()
    // repaints the control.
    return ForControl<T>([font, color](TSkStract&, T* control, const std::string& value) {
        TFontSpec spec;
        spec.Name = FromQString((control->*font).family());
        // For a font set in pixels, Qt's pointSize() gives -1, and that -1 is carried into the
        // spec.
        spec.Size = (control->*font).pointSize();
        const QColor was = control->*color;
        // Only red, green and blue are copied, so any alpha in the old colour is lost.
        spec.Color = RGBColor(was.red(), was.green(), was.blue());
        FontFromText(spec, value);
        control->*font = ToQFont(spec);
        control->*color = ToQColor(spec.Color);
        control->update();
    });
}

// "grid_print": the grid's page in its cell font, in the print preview.
void PrintGrid(TSkStract& engine, TSkGrid& grid, const std::string& name) {
    // PrintPage gives no page when the grid is too large; a message window is shown and no preview
    // opens.
    const std::optional<TStrings> page = grid.PrintPage();
    if (!page) {
        ShowMessageWindow(cp1251::FromUtf8("Слишком большая таблица"));
        return;
    }
    // The preview view keeps its own default font except for the family and, when positive, the
    // point size of the grid's cell font, so a pixel-sized cell font leaves the view's size alone.
    PreviewHiddenPage(engine, grid.parentWidget(), name, [&](TSkHtml& view) {
        QFont font = view.Viewer->document()->defaultFont();
        font.setFamily(grid.CellTextFont.family());
        if (grid.CellTextFont.pointSize() > 0)
            font.setPointSize(grid.CellTextFont.pointSize());
        view.Viewer->document()->setDefaultFont(font);
        view.LoadLines(*page);
    });
}

void RegisterGrid(TObjectTypes& types) {
    using T = TSkGrid;
    TObjectDescriptor& d = types.Add("grid");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        return CreateControl<T>(parent, section);
    };
    AddSharedKeys(d.Keys, {"anchor", "skin"});
    d.Keys["font_fix"] = FontKey<T>(&T::FixedFont, &T::FixedTextColor);
    d.Keys["font_cell"] = FontKey<T>(&T::CellTextFont, &T::CellTextColor);
    // Each colour key stores the parsed colour in its own member and switches the grid to custom
    // drawing, so setting any one of them changes how the whole grid is painted.
    const auto color = [](std::optional<TColor> T::*field) {
        return ForControl<T>([field](TSkStract&, T* grid, const std::string& value) {
            grid->*field = ColorFromText(value);
            grid->SetCustomDraw(true);
        });
    };
    // "color_noteven" fills OddColor and "color_even" fills EvenColor; the names are used as they
    // stand.
    d.Keys["color_noteven"] = color(&T::OddColor);
    d.Keys["color_even"] = color(&T::EvenColor);
    d.Keys["color_fix"] = color(&T::FixedColor);
    d.Keys["draw_line"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->StripeRows = TextToBool(value, false);
    });
    d.Keys["width_fix"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->SetFirstColWidth(StrToInt(value));
    });
    d.Keys["width_cell"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->SetDefaultColWidth(StrToInt(value));
    });
    d.Keys["print_column"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->ColumnsPerTable = StrToInt(value);
    });
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* grid, const std::string& value) { grid->LoadData(value); });
    // P1 is looked up as a "grid" and also passed on as the preview's name; Lookup gives null for
    // a missing grid, and then nothing happens.
    types.AddActions(RunnerOf({{"grid_print", [](TSkStract& engine, const TActionCall& call) {
                                    if (TSkGrid* grid = engine.Lookup<TSkGrid>(call.P1, "grid"))
                                        PrintGrid(engine, *grid, call.P1);
                                }}}));
}

void RegisterHtmlGrid(TObjectTypes& types) {
    using T = TskHtmlGrid;
    TObjectDescriptor& d = types.Add("html_grid");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* grid = CreateControl<T>(parent, section);
        SetThemeObject(grid, "default");
        TSkStract* e = &engine;
        // Commands from the HTML grid go to the engine's Dispatch through a raw engine pointer
        // that the grid keeps.
        grid->OnAction = [e](const RHelpAction& action) { e->Dispatch(action); };
        grid->SetAutoRefresh(false); // the keys are applied first, then the table shown once
        return grid;
    };
    // AfterKeys runs once the keys are applied and turns refresh back on; the dynamic_cast makes
    // it skip any object of another class.
    d.AfterKeys = [](TSkStract&, QObject* object) {
        if (auto* grid = dynamic_cast<T*>(object))
            grid->SetAutoRefresh(true);
    };
    AddSharedKeys(d.Keys, {"anchor"});
    // "font_name" and "font_size" run the HTML view's own handlers on the grid object.
    for (const char* key : {"font_name", "font_size"})
        d.Keys[key] = HtmlKey(types, key);
    // "number" and "text" build handlers that write into the grid's Table through a member
    // pointer; for example, "width_row" = "80" sets Table.ColWidth to StrToInt("80").
    const auto number = [](int TGridHtml::*field) {
        return ForControl<T>([field](TSkStract&, T* grid, const std::string& value) {
            grid->Table.*field = StrToInt(value);
        });
    };
    const auto text = [](std::string TGridHtml::*field) {
        return ForControl<T>(
            [field](TSkStract&, T* grid, const std::string& value) { grid->Table.*field = value; });
    };
    d.Keys["width_table"] = number(&TGridHtml::TableWidth);
    d.Keys["height_table"] = number(&TGridHtml::TableHeight);
    d.Keys["size_bordur"] = number(&TGridHtml::CellSpacing);
    d.Keys["width_one_row"] = number(&TGridHtml::FirstColWidth);
    d.Keys["width_row"] = number(&TGridHtml::ColWidth);
    d.Keys["color_bordur"] = text(&TGridHtml::BorderColor);
    d.Keys["color_even"] = text(&TGridHtml::EvenColor);
    d.Keys["color_noteven"] = text(&TGridHtml::OddColor);
    d.Keys["color_line"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        // "color_line" falls back to true, while the other boolean keys here fall back to false.
        grid->Table.StripeRows = TextToBool(value, true);
    });
    d.Keys["center"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->Center = TextToBool(value, false);
    });
    d.Keys["line"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        // "line" sets the row count and "row" sets the column count.
        grid->Table.SetRowCount(StrToInt(value));
    });
    d.Keys["row"] = ForControl<T>([](TSkStract&, T* grid, const std::string& value) {
        grid->Table.SetColCount(StrToInt(value));
    });
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* grid, const std::string& value) { grid->LoadData(value); });
}

void RegisterListImg(TObjectTypes& types) {
    using T = TListImg;
    TObjectDescriptor& d = types.Add("list_img");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* strip = CreateControl<T>(parent, section);
        SetThemeObject(strip->View, "default");
        // Where the strip's choice goes is open: to the dispatcher, as an HTML view's commands
        // go, so that a strip can make a picture show the chosen item.
        TSkStract* e = &engine;
        strip->OnAction = [e](const RHelpAction& action) { e->Dispatch(action); };
        return strip;
    };
    AddSharedKeys(d.Keys, {"anchor"});
    d.Keys["action"] = ForControl<T>(
        [](TSkStract&, T* strip, const std::string& value) { strip->Model.Action = value; });
    d.Keys["color"] = ForControl<T>([](TSkStract&, T* strip, const std::string& value) {
        strip->SetBackground(ToQColor(ColorFromText(value)));
    });
    d.Keys["center"] = ForControl<T>([](TSkStract&, T* strip, const std::string& value) {
        strip->SetCentered(TextToBool(value, false));
    });
    d.Keys["scroll"] = ForControl<T>([](TSkStract&, T* strip, const std::string& value) {
        strip->SetScrollBar(TextToBool(value, true));
    });
    d.Keys["load"] = ForControl<T>(
        [](TSkStract&, T* strip, const std::string& value) { strip->LoadList(value); });
    d.Keys["next_gif"] = ForControl<T>([](TSkStract&, T* strip, const std::string& value) {
        // The first field of the value is the normal image and the second is the disabled one;
        // "prev_gif" has the same layout.
        strip->Model.NextImage = FieldOf(value, 1);
        strip->Model.NextDisabledImage = FieldOf(value, 2);
    });
    d.Keys["prev_gif"] = ForControl<T>([](TSkStract&, T* strip, const std::string& value) {
        strip->Model.PreviousImage = FieldOf(value, 1);
        strip->Model.PreviousDisabledImage = FieldOf(value, 2);
    });
    d.Keys["next_button"] =
        ForControl<T>([](TSkStract& engine, T* strip, const std::string& value) {
            // The same button is passed as both arguments of SetNextButton; "prev_button" does the
            // same for the previous button.
            TSkButton* button = engine.GetButton(value);
            strip->SetNextButton(button, button);
        });
    d.Keys["prev_button"] =
        ForControl<T>([](TSkStract& engine, T* strip, const std::string& value) {
            TSkButton* button = engine.GetButton(value);
            strip->SetPreviousButton(button, button);
        });
}

void RegisterDiagram(TObjectTypes& types) {
    using T = TskDiagram;
    TObjectDescriptor& d = types.Add("diagram");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        return CreateControl<T>(parent, section);
    };
    AddSharedKeys(d.Keys, {"anchor", "hint"});
    d.Keys["max"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        // "max" is read with ReadChartValue, while the other numeric chart keys use StrToInt.
        chart->SetMaximum(ReadChartValue(value));
    });
    d.Keys["height_line"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        chart->SetBarHeight(StrToInt(value));
    });
    d.Keys["margin"] = ForControl<T>(
        [](TSkStract&, T* chart, const std::string& value) { chart->SetMargin(StrToInt(value)); });
    d.Keys["separate"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        chart->SetSeparator(StrToInt(value));
    });
    d.Keys["color_separat"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        chart->SeparatorColor = ToQColor(ColorFromText(value));
    });
    d.Keys["color_polosa"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        chart->BarColor = ToQColor(ColorFromText(value));
    });
    d.Keys["font_caption"] = FontKey<T>(&T::CaptionFont, &T::CaptionColor);
    d.Keys["font_number"] = FontKey<T>(&T::NumberFont, &T::NumberColor);
    d.Keys["load"] = ForControl<T>([](TSkStract&, T* chart, const std::string& value) {
        // LoadFile reports trouble through the string rather than a return value; any text left in
        // it is shown as a message, and the load call has already run either way.
        std::string problem;
        chart->LoadFile(value, problem);
        if (!problem.empty())
            Dialogs().ShowMessage(problem);
    });
}

} // namespace

// The grid is registered before the HTML grid, and the whole family after the HTML view, because
// HtmlKey copies that view's keys.
void RegisterTableTypes(TObjectTypes& types) {
    RegisterGrid(types);
    RegisterHtmlGrid(types);
    RegisterListImg(types);
    RegisterDiagram(types);
}
