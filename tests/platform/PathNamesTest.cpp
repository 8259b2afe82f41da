/*
 * Checks the path-name helpers against tables of cases. One test splits a name into folder, file
 * and extension, with either "\" or "/" counting as a separator. The other folds "." and ".."
 * steps as a browser does. A failing row is reported by its input name.
 */
#include "platform/PathNames.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(PathNames, NamesCutIntoFolderFileAndExtension) {
    struct TCase {
        std::string Name, Folder, File, Extension, Bare;
    };
    // The extension keeps its dot and comes back in lower case, so ".Jpg" gives ".jpg". A name
    // that starts with a dot, such as ".hidden", is all extension and leaves an empty bare name.
    const TCase cases[] = {
        {"docs\\a.htm", "docs\\", "a.htm", ".htm", "docs\\a"},
        {"/disc/docs/A.HTM", "/disc/docs/", "A.HTM", ".htm", "/disc/docs/A"},
        {"mixed/sub\\a.b.Jpg", "mixed/sub\\", "a.b.Jpg", ".jpg", "mixed/sub\\a.b"},
        {"a.htm", "", "a.htm", ".htm", "a"},
        {"dir.v2\\readme", "dir.v2\\", "readme", "", "dir.v2\\readme"}, // a dot of the folder
        {"docs\\", "docs\\", "", "", "docs\\"},
        {".hidden", "", ".hidden", ".hidden", ""},
        {W("Глава\\Очерк.HTM"), W("Глава\\"), W("Очерк.HTM"), ".htm", W("Глава\\Очерк")},
        {"", "", "", "", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(paths::FolderOf(c.Name), c.Folder) << c.Name;
        EXPECT_EQ(paths::FileNameOf(c.Name), c.File) << c.Name;
        EXPECT_EQ(paths::ExtensionOf(c.Name), c.Extension) << c.Name;
        EXPECT_EQ(paths::WithoutExtension(c.Name), c.Bare) << c.Name;
    }
}

TEST(PathNames, DotStepsFoldAsABrowserFoldsThem) {
    struct TCase {
        const char* Path;
        const char* Folded;
    };
    // Folding keeps each separator as written, drops empty and "." steps, and lets ".." cancel the
    // step before it. Rooted paths, including "\" and drive-letter ones, stop at the root, so
    // "/disc/../../../a.htm" gives "/a.htm".
    const TCase cases[] = {
        {"sub\\..\\a.htm", "a.htm"},
        {"docs\\.\\a.htm", "docs\\a.htm"},
        {"docs/sub/../../pics/a.png", "pics/a.png"},
        {"docs/./sub\\a.htm", "docs/sub\\a.htm"}, // separators stay as written
        {"docs\\\\a.htm", "docs\\a.htm"},         // an empty step goes
        {"..\\a.htm", "..\\a.htm"},               // relative: what cannot fold stays
        {"..\\..\\a.htm", "..\\..\\a.htm"},
        {"sub\\..\\..\\a.htm", "..\\a.htm"},
        {"/disc/docs/../a.htm", "/disc/a.htm"},
        {"/disc/../../../a.htm", "/a.htm"}, // absolute: never above the root
        {"/..", "/"},
        {"docs\\sub\\", "docs\\sub\\"}, // a trailing separator stays
        {"docs\\sub\\..\\", "docs\\"},
        {"sub\\..", ""},
        {".", ""},
        {"\\pics\\..\\a.bmp", "\\a.bmp"}, // from the disc's root: never above it
        {"\\..\\a.bmp", "\\a.bmp"},
        {"C:\\docs\\..\\..\\a.htm", "C:\\a.htm"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(paths::FoldDotSteps(c.Path), c.Folded) << c.Path;
}
