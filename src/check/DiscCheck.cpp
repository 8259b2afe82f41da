/*
 * Checks a disc the way the reader meets it and collects faults, each distinct fault line kept
 * once. Run lists the disc files, queues the top-level struct_*.txt files and picks out essays by
 * document extension. Each structure file is checked section by section; key values go through
 * CheckValue to the command, object and file checks, which can queue further structure files and
 * trees. Essays are parsed for links, pictures and style sheets. Tree files and the index then
 * check the documents they name, and any essay that no tree reaches becomes a fault.
 */
#include "check/DiscCheck.h"

#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "archive/PakIniFile.h"
#include "archive/ResourceLoaders.h"
#include "archive/TextEncoding.h"
#include "archive/Utils.h"
#include "commands/SkCommand.h"
#include "document/DocumentNames.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"
#include "search/HtmlParser.h"
#include "search/SearchMatcher.h"
#include "structure/BuildPlan.h"
#include "structure/TreeFile.h"
#include "structure/TypeCatalog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "a|b" as a reader says it: "a" or "b".
std::string TargetWords(std::string_view target, bool russian) {
    // Each '|' becomes the closing quote, the word for "or" and an opening quote, so "form|memo"
    // reads as "form" or "memo". The Russian word is converted to Windows-1251.
    const std::string alternative = russian ? cp1251::FromUtf8("\" или \"") : "\" or \"";
    std::string out = "\"";
    for (const char c : target)
        out += c == '|' ? alternative : std::string(1, c);
    return out + "\"";
}

// A name of the disc relative to its folder, "\" between folders, "." and ".." folded: the
// archive's spelling, whatever the spelling of the text that named it.
std::string DiscName(const std::string& name) {
    return StripBasePath(ResolveLink(name, ProgramDir()), ProgramDir());
}

// The key under which a name is compared: the disc's spelling, lower-cased.
std::string NameKey(const std::string& name) {
    return cp1251::Lower(DiscName(name));
}

// Calls SplitHead index+1 times on its own copy of text and keeps the last head taken, so index 1
// of "a*b*c" with "*" gives "b".
std::string Field(std::string text, int index, std::string_view separator) {
    std::string field;
    for (int i = 0; i <= index; ++i)
        field = SplitHead(text, separator);
    return field;
}

// What a page's or a style sheet's text names through "url(...)", in order; Import marks the
// style sheets an "@import" brings in. Comments are left out.
struct TCssReference {
    std::string Url;
    bool Import = false;
};

// First copies css with each comment replaced by one space, then scans a lower-cased copy for
// "url(" and "@import" and cuts the values from the unlowered text at the same offsets, so names
// keep their letter case.
std::vector<TCssReference> CssReferences(std::string_view css) {
    std::string text;
    text.reserve(css.size());
    for (size_t i = 0; i < css.size(); ++i) {
        // A comment becomes one space so the tokens on either side stay apart. An unclosed comment
        // ends the copy there, and whatever follows it is dropped.
        if (css.substr(i, 2) == "/*") {
            const size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
            text += ' ';
            continue;
        }
        text += css[i];
    }
    const std::string lower = cp1251::Lower(text);
    // True when the seven bytes before at, after blanks are skipped backwards, are "@import", as
    // in "@import url(a.css)".
    auto endsWithImport = [&](size_t at) {
        while (at > 0 && static_cast<unsigned char>(lower[at - 1]) <= ' ')
            --at;
        return at >= 7 && lower.compare(at - 7, 7, "@import") == 0;
    };
    auto skipBlanks = [&](size_t at) {
        while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ')
            ++at;
        return at;
    };
    std::vector<TCssReference> references;
    size_t at = 0;
    while (at < lower.size()) {
        const size_t url = lower.find("url(", at);
        const size_t import = lower.find("@import", at);
        // npos compares greater than any found offset, so this branch runs only when an "@import"
        // comes before the next "url(". A quoted name after it is taken as an import. "@import
        // url(...)" only moves at past the keyword, so the url branch picks it up next and
        // endsWithImport marks it.
        if (import < url) {
            // @import "sheet.css" names its sheet without url().
            const size_t value = skipBlanks(import + 7);
            at = import + 7;
            if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
                const size_t close = text.find(text[value], value + 1);
                if (close == std::string::npos)
                    break;
                references.push_back({text.substr(value + 1, close - value - 1), true});
                at = close + 1;
            }
            continue;
        }
        if (url == std::string::npos)
            break;
        size_t value = skipBlanks(url + 4);
        size_t close;
        // A quoted URL ends at its matching quote and an unquoted one at the first ')'. When
        // either end is missing, the scan stops and keeps what it found so far.
        if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
            close = text.find(text[value], value + 1);
            if (close == std::string::npos)
                break;
            ++value;
        } else {
            close = text.find(')', value);
            if (close == std::string::npos)
                break;
        }
        references.push_back({Trim(text.substr(value, close - value)), endsWithImport(url)});
        at = close + 1;
    }
    return references;
}

// The text of every <style> element of a page.
std::vector<std::string> StyleElements(const std::string& page) {
    // Searches the lower-cased page and takes the text from the '>' that closes each "<style" tag
    // up to the next "</style". An unclosed element yields the rest of the page and ends the
    // search.
    std::vector<std::string> blocks;
    const std::string lower = cp1251::Lower(page);
    size_t at = 0;
    while ((at = lower.find("<style", at)) != std::string::npos) {
        const size_t open = lower.find('>', at);
        if (open == std::string::npos)
            break;
        const size_t close = lower.find("</style", open);
        blocks.push_back(page.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                          : close - open - 1));
        if (close == std::string::npos)
            break;
        at = close;
    }
    return blocks;
}

// Holds one check's state: the queues of structure files and trees that values point at as they
// are found, the seen-sets that keep each file checked once, the anchor cache and the Result
// collected so far.
class TDiscChecker {
public:
    explicit TDiscChecker(bool russian) : Russian(russian) {}
    TDiscCheck Run();

private:
    // The text in the report's language, Windows-1251.
    std::string Say(const char* english, const char* russian) const {
        return Russian ? cp1251::FromUtf8(russian) : std::string(english);
    }
    // "no picture "x" on the disc": the thing the disc lacks, in both languages.
    std::string NotOnDisc(const char* english, const char* russian, const std::string& name) const {
        return Russian
                   ? cp1251::FromUtf8(std::string("на диске нет ") + russian + " ") + Quoted(name)
                   : std::string("no ") + english + " " + Quoted(name) + " on the disc";
    }
    std::string NoSection(const std::string& name) const {
        return Say("no section named ", "нет раздела ") + Quoted(name);
    }
    std::string NoAnchor(const std::string& anchor, const std::string& where) const {
        return Say("no anchor ", "нет якоря ") + Quoted(anchor) + Say(" in ", " в ") + where;
    }
    std::string OfType(const std::string& name, const std::string& type) const {
        return Quoted(name) + Say(" is of type ", " имеет тип ") + Quoted(type);
    }

    // What the checks of one structure file share. File and Plan point at objects local to
    // CheckStructureFile, so a TStructure is valid only while that call checks its sections.
    struct TStructure {
        const TPakIniFile* File = nullptr;
        const TBuildPlan* Plan = nullptr;
        std::unordered_map<std::string, size_t> FirstStepByName; // by ObjectNameKey
        std::vector<size_t> FirstStepBySection; // kWindowOwner: the section makes no object
        std::unordered_multimap<size_t, const TBuildReport*> ReportsBySection;
    };
    // The same file listed under two layouts counts as two trees, because TreesSeen keys on the
    // name and the layout together.
    struct TTree {
        std::string Name;
        TTreeLayout Layout;
    };

    void ListDisc();
    void CheckStructureFile(const std::string& name);
    void CheckSection(const TStructure& structure, const std::string& file, size_t index,
                      const std::vector<bool>& onCycle);
    void CheckValue(const TStructure* structure, const std::string& where, TValueKind kind,
                    std::string_view target, const std::string& value, size_t referrerStep,
                    const std::string& prefix);
    void CheckCommands(const TStructure* structure, const std::string& where,
                       const std::string& commands, const std::string& prefix);
    void CheckObject(const TStructure& structure, const std::string& where, std::string_view target,
                     const std::string& name, size_t referrerStep, const std::string& prefix);
    void CheckFile(const std::string& where, TValueKind kind, const std::string& value,
                   const std::string& prefix);
    void CheckDocument(const std::string& where, const std::string& value,
                       const std::string& prefix);
    void CheckEssay(const std::string& name);
    void CheckTreeFile(const TTree& tree);
    void CheckIndex();
    // A structure, tree, list or index file read as Windows-1251 or, with a byte order mark,
    // UTF-8.
    void CheckListEncoding(const std::string& where, std::string_view bytes);
    void CheckEssayEncoding(const std::string& where, std::string_view bytes);
    // Pictures a skin file names, and those a style sheet names by url(); each file once.
    void CheckSkin(const std::string& skinName);
    void CheckStyleSheet(const std::string& existingName);
    void CheckCssReferences(const std::string& where, std::string_view css,
                            const std::string& folder);
    const std::set<std::string>& AnchorsOf(const std::string& existingName);
    void AddTree(const std::string& name, TTreeLayout layout);
    void Fault(const std::string& where, const std::string& text);

    TDiscCheck Result;
    // The Line() of each fault already reported; Fault drops a repeat.
    std::set<std::string> Reported;
    std::vector<std::string> DiscFiles; // the disc's spelling, in name order
    // Run walks this by index, so files queued while it is being checked are still picked up.
    std::vector<std::string> StructureQueue;
    std::unordered_set<std::string> StructureSeen; // name keys
    std::vector<TTree> Trees;
    std::set<std::pair<std::string, int>> TreesSeen;
    std::unordered_set<std::string> Reached;              // name keys of the documents trees list
    std::map<std::string, std::set<std::string>> Anchors; // by name key
    bool Russian;
    std::unordered_set<std::string> SkinsSeen;  // name keys
    std::unordered_set<std::string> ListsSeen;  // name keys
    std::unordered_set<std::string> SheetsSeen; // name keys
};

// The fault's full line is the key, so the same text at the same place is reported once, whichever
// path found it.
void TDiscChecker::Fault(const std::string& where, const std::string& text) {
    TDiscFault fault{where, text};
    if (Reported.insert(fault.Line()).second)
        Result.Faults.push_back(std::move(fault));
}

void TDiscChecker::ListDisc() {
    // Keyed by lower-cased name. Archive entries go in first and emplace keeps the first, so a
    // loose file whose name differs from an entry only in letter case adds nothing. Iteration then
    // gives DiscFiles in key order.
    std::map<std::string, std::string> byKey;
    for (const TData& entry : DatPack().Entries)
        byKey.emplace(cp1251::Lower(entry.EntryName), entry.EntryName);
    // Loose files count as the disc too: the reader reads what the archive lacks from the disk.
    std::error_code ec;
    const fs::path root = ToHostPath(ProgramDir());
    // The reader's own movie player (its page and the Flash emulator) lies in "flash" beside the
    // reader while it runs from its build folder, which is the demo disc's folder too: those
    // files are the program's, not the disc's.
    const fs::path player = root / "flash";
    const bool readerPlayer =
        fs::exists(player / "player.html", ec) && fs::exists(player / "ruffle.js", ec);
    // Errors end the walk without throwing: ec is tested at each step and folders that deny
    // permission are skipped, so an unreadable folder only shortens the list.
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        // Skips the whole player folder, not only its own entry.
        if (readerPlayer && it->path() == player) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        // Relative to the disc folder with '/' separators, then rewritten with '\' to match the
        // archive's spelling.
        std::string name = FromHostPath(it->path().lexically_relative(root).generic_string());
        std::replace(name.begin(), name.end(), '/', '\\');
        if (!cp1251::EqualNoCase(name, "interface.dat"))
            byKey.emplace(cp1251::Lower(name), name);
    }
    // An entry the reader can never find (a capital letter in its name) is no file of the disc.
    for (auto& [key, name] : byKey)
        if (PackFileExists(name))
            DiscFiles.push_back(name);
}

void TDiscChecker::AddTree(const std::string& name, TTreeLayout layout) {
    // Adds a tree only the first time its name key and layout are seen together.
    if (TreesSeen.insert({NameKey(name), static_cast<int>(layout)}).second)
        Trees.push_back({name, layout});
}

// Checks a value that names a file by the rule of its kind: documents with their anchors,
// structure files queued once, trees added once per layout, picture pairs, skins, and disk-only
// files. Any other kind only has to exist on the disc. If the named file then exists, its contents
// are checked too: skins for their pictures, lists and tables for their encoding.
void TDiscChecker::CheckFile(const std::string& where, TValueKind kind, const std::string& value,
                             const std::string& prefix) {
    // Reports a name that leads outside the disc and returns true, so the caller does not add a
    // second, not-found fault for it.
    auto outside = [&](const std::string& name) {
        if (!IsOutsideDisc(name))
            return false;
        Fault(where, prefix + Say("file ", "файл ") + Quoted(name) +
                         Say(" outside the disc (the reader refuses it)",
                             " вне диска (читалка его не откроет)"));
        return true;
    };
    auto onDisc = [&](const std::string& name, const char* english, const char* russian) {
        // An empty name names no file and passes.
        if (name.empty() || PackFileExists(name))
            return true;
        if (!outside(name))
            Fault(where, prefix + NotOnDisc(english, russian, name));
        return false;
    };
    // Read from the disk alone, relative to the disc's folder.
    auto onDisk = [&](const std::string& name) {
        // Only a host file counts here; an archive entry of the same name does not satisfy it.
        if (!name.empty() && LocateDiscHostFile(name).Place != TDiscPlace::HostFile &&
            !outside(name))
            Fault(where, prefix + (Russian ? cp1251::FromUtf8("среди отдельных файлов диска нет ") +
                                                 Quoted(name) +
                                                 cp1251::FromUtf8(" (читалка берёт его с диска, не "
                                                                  "из архива)")
                                           : "no file " + Quoted(name) +
                                                 " on the disk (the reader reads it from the disk, "
                                                 "not the archive)"));
    };
    switch (kind) {
    case TValueKind::Document:
        CheckDocument(where, value, prefix);
        break;
    case TValueKind::StructureFile:
        // Queued only when the file exists and its key is new, so a file named from many places is
        // checked once.
        if (onDisc(value, "structure file", "файла структуры") &&
            StructureSeen.insert(NameKey(value)).second)
            StructureQueue.push_back(value);
        break;
    case TValueKind::CaptionTree:
    case TValueKind::DocumentTree:
    case TValueKind::CheckTree:
        if (onDisc(value, "tree file", "файла дерева"))
            AddTree(value, kind == TValueKind::CaptionTree    ? TTreeLayout::CaptionFirst
                           : kind == TValueKind::DocumentTree ? TTreeLayout::DocumentFirst
                                                              : TTreeLayout::CheckTree);
        break;
    case TValueKind::PicturePair:
        // A pair is two pictures split at '*'; each half is checked on its own, and an empty half
        // passes.
        onDisc(Field(value, 0, "*"), "picture", "картинки");
        onDisc(Field(value, 1, "*"), "picture", "картинки");
        break;
    case TValueKind::Picture:
        onDisc(value, "picture", "картинки");
        break;
    case TValueKind::ControlSkin:
        onDisc(Field(value, 1, "*"), "skin file", "файла оформления");
        break;
    case TValueKind::WindowSkin:
        // Named relative to the disc's folder, a leading "\" ignored.
        if (const std::string skin = Field(value, 0, "*");
            !skin.empty() && !PackFileExists(ProgramPath(skin)))
            Fault(where, prefix + NotOnDisc("skin file", "файла оформления", skin));
        break;
    case TValueKind::Splash:
        onDisk(Field(value, 0, "*"));
        break;
    case TValueKind::DiskFile:
        onDisk(value);
        break;
    default:
        onDisc(value, "file", "файла");
        break;
    }
    // What the files found hold: a skin's pictures, a list's encoding.
    std::string found;
    // found picks the file whose contents get checked: the skin from the value, or the list or
    // table itself. Other kinds stop here.
    if (kind == TValueKind::ControlSkin)
        found = Field(value, 1, "*");
    else if (kind == TValueKind::WindowSkin && !Field(value, 0, "*").empty())
        found = ProgramPath(Field(value, 0, "*"));
    else if (kind == TValueKind::ListFile || kind == TValueKind::PictureList ||
             kind == TValueKind::TableFile)
        found = value;
    // A missing file has already been reported above, so there is nothing to read.
    if (found.empty() || !PackFileExists(found))
        return;
    if (kind == TValueKind::ControlSkin || kind == TValueKind::WindowSkin)
        CheckSkin(found);
    else if (ListsSeen.insert(NameKey(found)).second)
        CheckListEncoding(DiscName(found), TPack(found).View());
}

// Splits value at the first '#'. The part before must exist on the disc. The part after, when
// present and the file is a document by extension, must be one of its anchors. For example,
// "page.htm#top" needs page.htm and an id, or an <a> name, "top" inside it. A value with nothing
// before '#' is not checked here.
void TDiscChecker::CheckDocument(const std::string& where, const std::string& value,
                                 const std::string& prefix) {
    std::string file = value;
    const std::string anchor = [&] {
        const size_t hash = file.find('#');
        if (hash == std::string::npos)
            return std::string();
        std::string tail = file.substr(hash + 1);
        file.resize(hash);
        return tail;
    }();
    if (file.empty())
        return;
    if (!PackFileExists(file)) {
        Fault(where, prefix + NotOnDisc("document", "документа", file));
        return;
    }
    if (!anchor.empty() && IsDocumentExtension(ExtensionOf(file)) && !AnchorsOf(file).count(anchor))
        Fault(where, prefix + NoAnchor(anchor, DiscName(file)));
}

// Applies three rules in turn: a section of the given name must exist, its type must be one that
// the target accepts, and an object read while another is built must be created no later than it.
// An unknown type stops quietly because CheckSection reports it.
void TDiscChecker::CheckObject(const TStructure& structure, const std::string& where,
                               std::string_view target, const std::string& name,
                               size_t referrerStep, const std::string& prefix) {
    if (name.empty())
        return;
    const TIniSection* section = structure.File->FindSection(name);
    if (!section) {
        Fault(where, prefix + NoSection(name));
        return;
    }
    const std::string type = cp1251::Lower(structure.File->ReadString(name, "type", ""));
    if (!FindType(type))
        return; // its unknown type is the fault, said at its own section
    if (!TargetAccepts(target, type)) {
        Fault(where, prefix + OfType(name, type) + Say(", not ", ", а не ") +
                         TargetWords(target, Russian));
        return;
    }
    // kWindowOwner marks a lookup made after the whole window exists, so the creation order does
    // not matter.
    if (referrerStep == kWindowOwner)
        return;
    // Keys are applied while their object is created: what they name must exist by then.
    const auto found = structure.FirstStepByName.find(ObjectNameKey(name));
    // If "b" is first created at step 7 and the key belongs to the object created at step 4, then
    // 7 > 4 and the fault is reported. A name absent from the plan passes this rule.
    if (found != structure.FirstStepByName.end() && found->second > referrerStep)
        Fault(where, prefix + Quoted(name) +
                         Say(" is created after this object, so the reader does not find it then",
                             " создаётся после этого объекта, и читалка его тогда ещё не находит"));
}

// Parses the text into commands and checks up to the first two parameters of each known command
// against that command's parameter kinds. All of them are checked as kWindowOwner lookups, since
// commands run after the window is built.
void TDiscChecker::CheckCommands(const TStructure* structure, const std::string& where,
                                 const std::string& commands, const std::string& prefix) {
    const TSkCommand parsed(commands);
    for (const RCommand& command : parsed.Items()) {
        const TCommandInfo* info = FindCommand(command.Name);
        if (!info)
            continue; // the window's own commands, or commands the window will call unknown
        const std::string head = prefix + Say("command ", "команда ") + Quoted(command.Name) + ": ";
        const TParamInfo params[] = {info->First, info->Second};
        for (size_t n = 0; n < 2 && n < command.Params.size(); ++n) {
            const std::string& param = command.Params[n];
            // A value put in when the command runs, or a file the reader chooses then.
            if (param.find("insert") != std::string::npos ||
                cp1251::Lower(param).rfind("open_file", 0) == 0)
                continue;
            CheckValue(structure, where, params[n].Value, params[n].Target, param, kWindowOwner,
                       head);
        }
    }
}

// Dispatches one key value by kind. Text passes. Command lists split at ';'. A hot key drops its
// first '*' field and checks the rest as commands. Object names need a structure. Any other kind
// is a file reference.
void TDiscChecker::CheckValue(const TStructure* structure, const std::string& where,
                              TValueKind kind, std::string_view target, const std::string& value,
                              size_t referrerStep, const std::string& prefix) {
    switch (kind) {
    case TValueKind::Text:
        return;
    case TValueKind::Command:
        CheckCommands(structure, where, value, prefix);
        return;
    case TValueKind::CommandList: {
        std::string rest = value;
        while (!rest.empty())
            CheckCommands(structure, where, SplitHead(rest, ";"), prefix);
        return;
    }
    case TValueKind::HotKey: {
        // SplitHead takes the part before the first '*' out of command and leaves the commands
        // after it.
        std::string command = value;
        SplitHead(command, "*");
        CheckCommands(structure, where, command, prefix);
        return;
    }
    case TValueKind::Object:
        // A null structure, as for an essay's command link, has no sections to look names up in,
        // so object names pass unchecked.
        if (structure)
            CheckObject(*structure, where, target, value, referrerStep, prefix);
        return;
    case TValueKind::ObjectList:
    case TValueKind::ObjectPair: {
        // Looked up when they are used, not while the keys are applied.
        std::string rest = value;
        while (!rest.empty() && structure)
            CheckObject(*structure, where, target,
                        SplitHead(rest, kind == TValueKind::ObjectList ? ";" : "*"), kWindowOwner,
                        prefix);
        return;
    }
    default:
        CheckFile(where, kind, value, prefix);
        return;
    }
}

// Sections on a cycle of masters: each one's master is the next, back to itself.
std::vector<bool> SectionsOnCycles(const TPakIniFile& file) {
    // Maps each lower-cased section name to its first section, then links each section to its
    // master's index. For example, with A→B, B→C and C→B, the walk from A visits A, B and C and
    // then meets B, which is still on the walk, so B and C are marked and A is not.
    const std::vector<TIniSection>& sections = file.Sections();
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < sections.size(); ++i)
        first.emplace(cp1251::Lower(sections[i].Name), i);
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> next(sections.size(), kNone);
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string master = file.ReadString(sections[i].Name, "master", "");
        if (const auto found = first.find(cp1251::Lower(master)); found != first.end())
            next[i] = found->second;
    }
    // Each section has at most one master: follow the chain once, marking the loop it ends in.
    std::vector<int> state(sections.size(), 0); // 0 unseen, 1 on the walk in hand, 2 done
    std::vector<bool> onCycle(sections.size(), false);
    for (size_t start = 0; start < sections.size(); ++start) {
        std::vector<size_t> walk;
        size_t at = start;
        // A section already finished, or a missing master, ends the walk.
        while (at != kNone && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            at = next[at];
        }
        // Meeting a section that is still marked 1 means the walk ran into itself; everything from
        // that section onward is the loop.
        if (at != kNone && state[at] == 1)
            for (auto it = std::find(walk.begin(), walk.end(), at); it != walk.end(); ++it)
                onCycle[*it] = true;
        // Marking the walk as done makes any later walk that reaches it stop at once, so each
        // section is walked only once in all.
        for (const size_t seen : walk)
            state[seen] = 2;
    }
    return onCycle;
}

// Counts the file, checks its encoding, parses it and builds its plan; a file with no sections
// gets that single fault. Otherwise the plan is indexed into a TStructure, master cycles are found
// once, and each section is checked in file order.
void TDiscChecker::CheckStructureFile(const std::string& name) {
    ++Result.StructureFiles;
    const std::string file = DiscName(name);
    const TPack pack(name);
    CheckListEncoding(file, pack.View());
    const TPakIniFile ini = TPakIniFile::FromBytes(pack.View());
    const TBuildPlan plan = MakeBuildPlan(ini);
    if (plan.NoSections) {
        Fault(file, Say("no sections: the reader builds nothing from it",
                        "нет разделов: читалка ничего по нему не строит"));
        return;
    }
    TStructure structure;
    structure.File = &ini;
    structure.Plan = &plan;
    structure.FirstStepBySection.assign(ini.Sections().size(), kWindowOwner);
    // emplace keeps the first step for each name key. FirstStepBySection takes each section's
    // first Object step, and sections without one keep kWindowOwner.
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const TBuildStep& step = plan.Steps[i];
        structure.FirstStepByName.emplace(ObjectNameKey(step.Name), i);
        if (step.Kind == TStepKind::Object &&
            structure.FirstStepBySection[step.Section] == kWindowOwner)
            structure.FirstStepBySection[step.Section] = i;
    }
    for (const TBuildReport& report : plan.Reports)
        structure.ReportsBySection.emplace(report.Section, &report);

    const std::vector<bool> onCycle = SectionsOnCycles(ini);
    for (size_t i = 0; i < ini.Sections().size(); ++i)
        CheckSection(structure, file, i, onCycle);

    // When the file is struct_main.txt in any letter case, tree2.txt is also checked as a document
    // tree, with a prefix that says why.
    if (cp1251::EqualNoCase(file, "struct_main.txt"))
        CheckFile(file, TValueKind::DocumentTree, "tree2.txt",
                  Say("the main window loads its tree at start: ",
                      "главное окно загружает это дерево при запуске: "));
}

// Checks one section in order: a repeated name ends the check, then a missing or unknown type is
// reported, then the plan's reasons why the section is never placed, and then each key against
// what its type knows.
void TDiscChecker::CheckSection(const TStructure& structure, const std::string& file, size_t index,
                                const std::vector<bool>& onCycle) {
    const TPakIniFile& ini = *structure.File;
    const TIniSection& section = ini.Sections()[index];
    const std::string where = file + " [" + section.Name + "]";
    // FindSection returns the first section of a name, so any other section with that name is a
    // repeat and its keys are not checked.
    if (ini.FindSection(section.Name) != &section) {
        Fault(where,
              Say("a second section of this name: the reader reads the first one's keys only",
                  "второй раздел с этим именем: читалка читает ключи только первого"));
        return;
    }
    const std::string type = cp1251::Lower(ini.ReadString(section.Name, "type", ""));
    const TTypeInfo* info = FindType(type);
    if (!info)
        Fault(where + " type", type.empty()
                                   ? Say("no type", "нет типа")
                                   : Say("unknown type ", "неизвестный тип ") + Quoted(type));

    // Why the section is never placed, when it is not.
    const auto [reportsBegin, reportsEnd] = structure.ReportsBySection.equal_range(index);
    for (auto it = reportsBegin; it != reportsEnd; ++it) {
        const TBuildReport& report = *it->second;
        // The count is worded by RussianCount in the Russian report, for example "3 объекта".
        if (report.Kind == TReportKind::TooDeep)
            Fault(where, Russian ? cp1251::FromUtf8("вложен глубже " + std::to_string(kMaxNesting) +
                                                    " уровней: читалка пропускает " +
                                                    RussianCount(report.LeftOut, "объект",
                                                                 "объекта", "объектов") +
                                                    " внутри него")
                                 : "nested deeper than " + std::to_string(kMaxNesting) +
                                       " levels: the reader leaves out the " +
                                       std::to_string(report.LeftOut) + " objects inside it");
        if (report.Kind != TReportKind::NoOwner)
            continue;
        const std::string masterType = cp1251::Lower(ini.ReadString(report.Master, "type", ""));
        switch (report.Fault) {
        case TOwnerFault::NoSection:
            Fault(where + " master", NoSection(report.Master));
            break;
        case TOwnerFault::NotContainer:
            if (masterType == "form")
                Fault(where + " master",
                      Quoted(report.Master) +
                          Say(" is a window section but not the last one, which names the window",
                              " — раздел окна, но не последний, а окно называет последний"));
            else if (FindType(masterType)) // an unknown type is said at its own section
                Fault(where + " master",
                      OfType(report.Master, masterType) +
                          Say(", which holds no objects", ", а он не вмещает других объектов"));
            break;
        case TOwnerFault::NeverCreated:
            // Down a chain the fault is the first section's; only a cycle has none.
            if (onCycle[index])
                Fault(
                    where + " master",
                    Say("the masters form a cycle through ", "владельцы замыкаются в круг через ") +
                        Quoted(report.Master) +
                        Say(": the reader never places it", ": читалка этот объект не размещает"));
            break;
        case TOwnerFault::OtherCase:
            Fault(where + " master",
                  Quoted(report.Master) +
                      Say(" differs from its section's name in the case of non-Latin letters: the "
                          "reader does not find it",
                          " отличается от имени своего раздела регистром нелатинских букв: "
                          "читалка его не находит"));
            break;
        }
    }
    // Keys are checked only for a known type other than "none".
    if (!info || type == "none")
        return;

    // The object's step: the keys that name objects are resolved while it is created.
    const size_t step = structure.FirstStepBySection[index];
    for (const TIniLine& line : section.Lines) {
        if (!line.IsKey)
            continue;
        const std::string key = cp1251::Lower(line.Key);
        if (key == "type" || key == "master")
            continue;
        const std::string keyWhere = where + " " + line.Key;
        // For a type that takes any key, each value is read like a hot key, with its first '*'
        // field dropped, and the rest is checked as commands.
        if (info->AnyKey) {
            CheckValue(&structure, keyWhere, TValueKind::HotKey, {}, line.Value, kWindowOwner, {});
            continue;
        }
        const TKeyInfo* keyInfo = FindKey(*info, key);
        if (!keyInfo) {
            Fault(keyWhere, Russian ? cp1251::FromUtf8("тип ") + Quoted(type) +
                                          cp1251::FromUtf8(" не знает такого ключа")
                                    : "a key that type " + Quoted(type) + " does not know");
            continue;
        }
        // The first of a repeated key is the one the reader reads.
        if (section.FindKey(key) != &line)
            continue;
        CheckValue(&structure, keyWhere, keyInfo->Value, keyInfo->Target, line.Value, step, {});
    }
}

// Cached per name key. The first call parses the page and collects every id attribute and the name
// attributes of <a> tags, and later calls return the same set. The set is inserted before parsing
// so the callback can fill it. std::map keeps the reference valid as more keys are added.
const std::set<std::string>& TDiscChecker::AnchorsOf(const std::string& existingName) {
    const std::string key = NameKey(existingName);
    if (const auto found = Anchors.find(key); found != Anchors.end())
        return found->second;
    std::set<std::string>& anchors = Anchors[key];
    const TPack pack(existingName);
    TLegHtmlParser parser;
    parser.LoadContent(EssayAsWindows1251(pack.Content()));
    parser.OnTag = [&](TLegHtmlParser&, std::string_view tag, const THtmlAttributes& attributes) {
        const bool link = cp1251::EqualNoCase(tag, "a");
        for (const THtmlAttribute& a : attributes)
            if (cp1251::EqualNoCase(a.Name, "id") || (link && cp1251::EqualNoCase(a.Name, "name")))
                anchors.insert(std::string(a.Value));
    };
    parser.Parse();
    return anchors;
}

// Collects the essay's references in order, first from its tags and then from its <style>
// elements, and then checks each one. Relative names resolve from the essay's own folder under the
// program folder.
void TDiscChecker::CheckEssay(const std::string& name) {
    ++Result.Essays;
    struct TReference {
        std::string Kind; // "link", "picture", "style sheet"
        std::string Value;
    };
    std::vector<TReference> references;
    const std::string where = DiscName(name);
    const std::string folder = ProgramDir() + FolderOf(where);
    std::string page;
    {
        const TPack pack(name);
        CheckEssayEncoding(where, pack.View());
        page = EssayAsWindows1251(pack.Content());
        TLegHtmlParser parser;
        parser.LoadContent(page);
        parser.OnTag = [&](TLegHtmlParser&, std::string_view tag, const THtmlAttributes& attrs) {
            const std::string lower = cp1251::Lower(tag);
            // Returns the first attribute of that name in any case. The pointer is only read
            // inside this callback, and its value is copied into a string straight away.
            auto value = [&](const char* attribute) -> const std::string_view* {
                for (const THtmlAttribute& a : attrs)
                    if (cp1251::EqualNoCase(a.Name, attribute))
                        return &a.Value;
                return nullptr;
            };
            if (lower == "a") {
                if (const auto* href = value("href"))
                    references.push_back({"link", std::string(*href)});
            } else if (lower == "img") {
                if (const auto* src = value("src"))
                    references.push_back({"picture", std::string(*src)});
            }
            // A style attribute on any tag can name pictures and imported sheets through url().
            if (const auto* style = value("style"))
                for (TCssReference& css : CssReferences(*style))
                    references.push_back({css.Import ? "style sheet" : "picture", css.Url});
            if (lower == "link") {
                const auto* rel = value("rel");
                const auto* href = value("href");
                if (rel && href && cp1251::EqualNoCase(Trim(*rel), "stylesheet"))
                    references.push_back({"style sheet", std::string(*href)});
            }
        };
        parser.Parse();
    }
    for (const std::string& style : StyleElements(page))
        for (TCssReference& css : CssReferences(style))
            references.push_back({css.Import ? "style sheet" : "picture", css.Url});
    for (const TReference& reference : references) {
        // Counted before the empty test, so an empty link adds to Links but is not checked.
        ++Result.Links;
        const std::string& link = reference.Value;
        const std::string kind = !Russian                      ? reference.Kind
                                 : reference.Kind == "link"    ? Say("", "ссылка")
                                 : reference.Kind == "picture" ? Say("", "картинка")
                                                               : Say("", "таблица стилей");
        const std::string head = kind + " " + Quoted(link) + ": ";
        if (link.empty())
            continue;
        // Names in a command link are relative to the disc. A null structure means object names in
        // it pass.
        if (reference.Kind == "link" && link[0] == '$') {
            // A command link: its commands go to the window, names relative to the disc.
            CheckCommands(nullptr, where, link.substr(1), head);
            continue;
        }
        // Everything after the first '#' is the anchor: "a.htm#x" gives file "a.htm" and anchor
        // "x", while "a.htm" gives an empty anchor.
        std::string file = TextBefore(link, "#");
        const std::string anchor = file.size() < link.size() ? link.substr(file.size() + 1) : "";
        if (HasUrlScheme(file))
            continue;
        // A bare "#x" must be an anchor of this essay itself.
        if (file.empty()) {
            if (!anchor.empty() && !AnchorsOf(name).count(anchor))
                Fault(where, head + NoAnchor(anchor, Say("this essay", "этом очерке")));
            continue;
        }
        // A query after '?' is dropped before the name is resolved.
        const std::string full = ResolveLink(TextBefore(file, "?"), folder);
        bool found = PackFileExists(full);
        // A style sheet beside the program serves pages that name it from anywhere.
        std::string sheet = full;
        if (!found && reference.Kind == "style sheet") {
            sheet = ProgramDir() + FileNameOf(full);
            found = PackFileExists(sheet);
        }
        // The sheet found is checked once for its own url() and @import references, whichever page
        // reaches it first.
        if (found && reference.Kind == "style sheet")
            CheckStyleSheet(sheet);
        if (!found) {
            Fault(where, head + NotOnDisc("file", "файла", StripBasePath(full, ProgramDir())));
            continue;
        }
        if (!anchor.empty() && IsDocumentExtension(ExtensionOf(full)) &&
            !AnchorsOf(full).count(anchor))
            Fault(where, head + NoAnchor(anchor, StripBasePath(full, ProgramDir())));
    }
}

// Each line is read by the tree's layout and reported as "file:line", counting from 1. A document
// named here counts as reached, without its anchor, for Run's final check.
void TDiscChecker::CheckTreeFile(const TTree& tree) {
    ++Result.TreeFiles;
    const std::string file = DiscName(tree.Name);
    const TPack pack(tree.Name);
    CheckListEncoding(file, pack.View());
    const TStrings lines = TextLines(pack.View());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TTreeLine entry = ReadTreeLine(lines[i], tree.Layout);
        const std::string where = file + ":" + std::to_string(i + 1);
        if (!entry.Document.empty()) {
            CheckDocument(where, entry.Document, {});
            Reached.insert(NameKey(TextBefore(entry.Document, "#")));
        }
        if (!entry.Picture.empty())
            CheckFile(where, TValueKind::Picture, entry.Picture, {});
    }
}

// Does nothing without file.ind. Its documents are checked but not marked as reached, so the index
// alone does not satisfy Run's final check.
void TDiscChecker::CheckIndex() {
    if (!PackFileExists("file.ind"))
        return;
    const TPack pack("file.ind");
    CheckListEncoding("file.ind", pack.View());
    const TStrings lines = TextLines(pack.View());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TIndexLine parts = SplitIndexLine(lines[i]);
        if (!parts.Name.empty())
            CheckDocument("file.ind:" + std::to_string(i + 1), std::string(parts.Name), {});
    }
}

// Without a byte order mark, the only fault is text that looks like UTF-8 Cyrillic. With a mark,
// the file must be valid UTF-8 and use only characters that Windows-1251 has. Only the first fault
// found is reported.
void TDiscChecker::CheckListEncoding(const std::string& where, std::string_view bytes) {
    if (!StartsWithUtf8Bom(bytes)) {
        if (LooksLikeUtf8Cyrillic(bytes))
            Fault(where, Say("saved as UTF-8 without a byte order mark: the reader reads it as "
                             "Windows-1251 and its Russian text comes out garbled; save it as "
                             "Windows-1251, or as UTF-8 with a byte order mark",
                             "сохранён в UTF-8 без метки порядка байтов: читалка читает его как "
                             "Windows-1251, и русский текст выходит искажённым; сохраните его в "
                             "Windows-1251 или в UTF-8 с меткой порядка байтов"));
        return;
    }
    const TUtf8Scan scan = ScanUtf8(bytes);
    if (!scan.Valid)
        Fault(where, Say("starts with a UTF-8 byte order mark but is not UTF-8 (a malformed "
                         "byte at offset ",
                         "начинается с метки UTF-8, но это не UTF-8 (неверный байт на смещении ") +
                         std::to_string(scan.FirstBad) +
                         Say("): the reader reads \"?\" there; save it as UTF-8 throughout",
                             "): читалка читает там \"?\"; сохраните весь файл в UTF-8"));
    else if (scan.WithoutWindows1251 > 0)
        Fault(where, Say("characters without a Windows-1251 form, ",
                         "символы, которых нет в Windows-1251: ") +
                         std::to_string(scan.WithoutWindows1251) +
                         Say(" of them: the reader reads \"?\" for each",
                             "; читалка читает вместо каждого \"?\""));
}

void TDiscChecker::CheckEssayEncoding(const std::string& where, std::string_view bytes) {
    // UTF-16 pages are not checked. A page taken as UTF-8, by its mark or by its declaration, must
    // scan as valid UTF-8. Otherwise, text that looks like UTF-8 Cyrillic is a fault under no
    // declaration or under another declared charset.
    const TEssayCharset charset = DetectEssayCharset(bytes);
    if (charset.Charset == TCharset::Utf16Le || charset.Charset == TCharset::Utf16Be)
        return;
    if (charset.Charset == TCharset::Utf8) {
        const TUtf8Scan scan = ScanUtf8(bytes);
        if (scan.Valid)
            return;
        const std::string said =
            charset.BomSize
                ? Say("starts with a UTF-8 byte order mark", "начинается с метки UTF-8")
                : Say("declares charset ", "объявляет кодировку ") + Quoted(charset.Declared);
        Fault(where, said +
                         Say(" but is not UTF-8 (a malformed byte at offset ",
                             ", но это не UTF-8 (неверный байт на смещении ") +
                         std::to_string(scan.FirstBad) +
                         Say("): the reader shows \"?\" for such bytes; save it as UTF-8, or "
                             "declare the charset it is saved in",
                             "): читалка показывает вместо таких байтов \"?\"; сохраните его в "
                             "UTF-8 или объявите кодировку, в которой он сохранён"));
        return;
    }
    if (LooksLikeUtf8Cyrillic(bytes)) {
        if (charset.Declared.empty())
            Fault(where, Say("UTF-8 text that declares no charset: the reader reads it as "
                             "Windows-1251 and its Russian text comes out garbled; add <meta "
                             "charset=\"utf-8\"> to its head, or save it as Windows-1251",
                             "текст в UTF-8 без объявленной кодировки: читалка читает его как "
                             "Windows-1251, и русский текст выходит искажённым; добавьте в "
                             "заголовок <meta charset=\"utf-8\"> или сохраните его в "
                             "Windows-1251"));
        else
            Fault(where, Say("declares charset ", "объявляет кодировку ") +
                             Quoted(charset.Declared) +
                             Say(" but is UTF-8 text: the reader shows its Russian text garbled; "
                                 "declare \"utf-8\", or save it in the charset it declares",
                                 ", но это текст в UTF-8: читалка покажет русский текст "
                                 "искажённым; объявите \"utf-8\" или сохраните его в "
                                 "объявленной кодировке"));
        return;
    }
    // With a charset label the reader does not know, only a page of pure seven-bit bytes passes.
    if (!charset.KnownLabel &&
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }))
        Fault(where, Say("declares charset ", "объявляет кодировку ") + Quoted(charset.Declared) +
                         Say(", which the reader does not know: it reads the page as "
                             "Windows-1251; save it as UTF-8, KOI8-R or Windows-1251 and declare "
                             "that",
                             ", которой читалка не знает: она читает страницу как Windows-1251; "
                             "сохраните её в UTF-8, KOI8-R или Windows-1251 и объявите это"));
}

// Runs once per skin. It tracks whether the current line lies in the [pictures] section, and there
// each "name=file" line names a picture relative to the skin file's folder, which must exist.
// Lines are counted from 1 for the place of each fault.
void TDiscChecker::CheckSkin(const std::string& skinName) {
    if (!SkinsSeen.insert(NameKey(skinName)).second)
        return;
    const TPack pack(skinName);
    const std::string file = DiscName(skinName);
    bool pictures = false;
    size_t number = 0;
    ForEachTextLine(pack.View(), [&](std::string_view raw) {
        ++number;
        const std::string line = Trim(std::string(raw));
        // "[name]" of letters, digits and "_" opens a section; a style sheet line never does.
        if (line.size() >= 3 && line.front() == '[' && line.back() == ']' &&
            std::all_of(line.begin() + 1, line.end() - 1, [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_';
            })) {
            pictures = cp1251::EqualNoCase(line, "[pictures]");
            return;
        }
        if (!pictures || line.empty() || line[0] == ';' || line[0] == '#')
            return;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return; // the reader says so itself
        const std::string picture = Trim(line.substr(eq + 1));
        if (picture.empty())
            return;
        // Named from the skin file's own folder.
        std::string joined =
            IsAbsolutePath(picture) ? picture : paths::FolderOf(skinName) + picture;
        // An absolute name's root stays as written: "/" is what makes it absolute here.
        std::replace(joined.begin() + (IsAbsolutePath(joined) ? 1 : 0), joined.end(), '/', '\\');
        const std::string full = paths::FoldDotSteps(joined);
        // Counted only for non-empty picture values.
        ++Result.Links;
        if (!PackFileExists(full))
            Fault(file + ":" + std::to_string(number),
                  Say("picture ", "рисунок ") + Quoted(Trim(line.substr(0, eq))) + ": " +
                      NotOnDisc("file", "файла", DiscName(full)));
    });
}

// Runs once per sheet key. The sheet's references resolve from its own folder.
void TDiscChecker::CheckStyleSheet(const std::string& existingName) {
    if (!SheetsSeen.insert(NameKey(existingName)).second)
        return;
    const TPack pack(existingName);
    const std::string where = DiscName(existingName);
    CheckCssReferences(where, pack.View(), ProgramDir() + FolderOf(where));
}

void TDiscChecker::CheckCssReferences(const std::string& where, std::string_view css,
                                      const std::string& folder) {
    // Skips empty, fragment-only and scheme URLs, and resolves the rest after dropping any '#' and
    // '?' parts. An existing @import target is checked in turn; SheetsSeen ends the recursion when
    // sheets import each other.
    for (const TCssReference& reference : CssReferences(css)) {
        const std::string& link = reference.Url;
        if (link.empty() || link[0] == '#' || HasUrlScheme(link))
            continue;
        ++Result.Links;
        const std::string full = ResolveLink(TextBefore(TextBefore(link, "#"), "?"), folder);
        if (!PackFileExists(full)) {
            Fault(where, (reference.Import ? Say("style sheet ", "таблица стилей ")
                                           : Say("picture ", "рисунок ")) +
                             Quoted(link) + ": " +
                             NotOnDisc("file", "файла", StripBasePath(full, ProgramDir())));
            continue;
        }
        if (reference.Import)
            CheckStyleSheet(full);
    }
}

// The order matters. Structure files from the scan come first, then essays, whose command links
// can queue more structure files. The rest of the queue follows, then all trees collected by both
// steps, then the index. The unreached-essay check comes last because it needs Reached complete.
TDiscCheck TDiscChecker::Run() {
    ListDisc();
    std::vector<std::string> essays;
    for (const std::string& name : DiscFiles) {
        const std::string lower = cp1251::Lower(name);
        // Only top-level files named struct_*.txt, in any letter case, are queued here.
        if (lower.find('\\') == std::string::npos && lower.rfind("struct_", 0) == 0 &&
            ExtensionOf(lower) == ".txt" && StructureSeen.insert(lower).second)
            StructureQueue.push_back(name);
        if (IsDocumentExtension(ExtensionOf(lower)))
            essays.push_back(name);
    }
    // A form_show found on the way, in a structure file or an essay's command link, adds its
    // file to the queue.
    size_t checked = 0;
    // checked carries over to the second loop, which continues from where this one stopped.
    for (; checked < StructureQueue.size(); ++checked)
        CheckStructureFile(StructureQueue[checked]);
    for (const std::string& essay : essays)
        CheckEssay(essay);
    for (; checked < StructureQueue.size(); ++checked)
        CheckStructureFile(StructureQueue[checked]);
    for (size_t i = 0; i < Trees.size(); ++i)
        CheckTreeFile(Trees[i]);
    CheckIndex();
    for (const std::string& essay : essays)
        if (!Reached.count(NameKey(essay)))
            Fault(DiscName(essay),
                  Say("no tree reaches this essay", "ни одно дерево не ведёт к этому очерку"));
    return std::move(Result);
}

} // namespace

// Each call uses a fresh checker, so nothing carries over from an earlier check.
TDiscCheck CheckDisc(bool russian) {
    TDiscChecker checker(russian);
    return checker.Run();
}

// Picks the Russian plural form from the last digits: 1 and 21 take one, 11 takes many. 2 to 4 and
// 22 take few, 12 to 14 take many, and 0 and 5 take many.
std::string RussianCount(size_t n, const char* one, const char* few, const char* many) {
    const size_t last = n % 10, lastTwo = n % 100;
    const char* word = last == 1 && lastTwo != 11                                 ? one
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few
                                                                                  : many;
    return std::to_string(n) + " " + word;
}

// Builds one line that puts the fault count first, in the chosen language. In English, a run with
// no faults is reported as "clean", followed by the files, essays and links checked.
std::string CheckSummary(const TDiscCheck& check, bool russian) {
    const size_t faults = check.Faults.size();
    if (russian) {
        const std::string figures =
            RussianCount(check.StructureFiles, "файл структуры", "файла структуры",
                         "файлов структуры") +
            ", " +
            RussianCount(check.TreeFiles, "файл дерева", "файла деревьев", "файлов деревьев") +
            ", " + RussianCount(check.Essays, "очерк", "очерка", "очерков") + ", " +
            RussianCount(check.Links, "ссылка", "ссылки", "ссылок");
        return (faults == 0 ? std::string("ошибок нет")
                            : RussianCount(faults, "ошибка", "ошибки", "ошибок")) +
               "; проверено: " + figures;
    }
    const std::string figures = std::to_string(check.StructureFiles) + " structure files, " +
                                std::to_string(check.TreeFiles) + " tree files, " +
                                std::to_string(check.Essays) + " essays, " +
                                std::to_string(check.Links) + " links";
    if (faults == 0)
        return "clean: " + figures;
    return std::to_string(faults) + (faults == 1 ? " fault" : " faults") + " in " + figures;
}
