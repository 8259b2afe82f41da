#pragma once
// The build plan of a structure file: which sections a window's engine creates, in which order,
// inside which owner, and what the build will report — worked out without creating anything, so
// that the engine only has to walk it and the disc checker can read it.
//
// The order is the engine's three passes: the "form" sections in file order (the last one names
// the window), then the "pop_menu" sections in file order, then the top-level sections (master
// empty or the window's name) in file order, each container's children depth first right after
// it. A section whose master is never created is left out and reported.

#include "archive/PakIniFile.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TStepKind {
    Form,    // applied to the window itself; opens the window's page
    PopMenu, // a popup menu of the window
    Object,  // every other section, placed on the window's page or inside a container
};

// How deep containers nest (a top-level object is at depth 0). Widget calls walk the parent
// chain, so a chain of n nested containers costs the toolkit time quadratic in n, and painting
// recurses once a level; no real window comes near this.
constexpr size_t kMaxNesting = 64;

// The owner of forms, popup menus and top-level objects: the window (its page for objects).
constexpr size_t kWindowOwner = static_cast<size_t>(-1);

struct TBuildStep {
    std::string Name; // the object's name: the section name as the engine reads it
    std::string Type; // the section's "type", lower-cased ("" when missing)
    TStepKind Kind = TStepKind::Object;
    size_t Owner = kWindowOwner; // index of the step that created the owning container
    size_t Depth = 0;            // 0 on the window; a container's children one more
    size_t Section = 0;          // index in the file's Sections() of the section behind the step
    bool KnownType = true;       // the type is one of the language's (TypeCatalog)
};

// Why a section's master is never found.
enum class TOwnerFault {
    NoSection,    // no section has that name
    NotContainer, // the section named holds no objects (not a container, "none", "hot_key"...)
    NeverCreated, // a container that is never created itself (its own master is never found)
    OtherCase,    // a container whose name differs in the case of other than Latin letters
};

enum class TReportKind {
    // The section's type is none of the language's (also a missing type). A type of the language
    // that an engine does not build yet is its own business: the plan does not report it.
    UnknownType,
    NoOwner, // the section's master is never created, so the section is left out
    // A container at the deepest nesting the engine builds: its children are left out, said once
    // at the container.
    TooDeep,
};

struct TBuildReport {
    TReportKind Kind = TReportKind::UnknownType;
    size_t Section = 0;
    std::string Name;
    std::string Type;                           // UnknownType: the lower-cased keyword
    std::string Master;                         // NoOwner: the master as written
    TOwnerFault Fault = TOwnerFault::NoSection; // NoOwner only
    std::string Text;                           // the engine's message, Windows-1251
    size_t LeftOut = 0;                         // TooDeep: the sections left out below it
};

struct TBuildPlan {
    bool NoSections = false; // an empty file: the engine builds nothing and says so
    std::string WindowName;  // the last "form" section's name, lower-cased; empty without one
    std::vector<TBuildStep> Steps;
    // In the order the build gives them: unknown types as their sections come up, then the
    // sections never placed in file order.
    std::vector<TBuildReport> Reports;
};

// Whether a section of that lower-cased type holds children. The engine passes the containers it
// builds; other users take the language's (IsContainerType).
using TContainerTest = std::function<bool(std::string_view type)>;

// Plans the file in time near-linear in its size, without recursion, however deep the nesting.
TBuildPlan MakeBuildPlan(const TPakIniFile& file, const TContainerTest& isContainer);
TBuildPlan MakeBuildPlan(const TPakIniFile& file);

// The key under which the engine compares object names: the case of Latin letters ignored, other
// letters compared as written (a container finds its children so, and lookups find objects so).
std::string ObjectNameKey(std::string_view name);

// The engine's texts for the reports.
std::string UnknownTypeText(const std::string& name, const std::string& type);
std::string NoOwnerText(const std::string& master, const std::string& name);
std::string TooDeepText(const std::string& name);
