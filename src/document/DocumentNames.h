#pragma once
// Names as pages write them: of links, pictures and style sheets, made full names of the system
// ("\" as the separator, "." and ".." steps folded) against the folder of the page. Qt-free.

#include <string>

// The extension of a name's last component, lower-cased, with its dot ("" when none).
std::string ExtensionOf(const std::string& name);
// ".bmp", ".gif", ".jpg", ".jpeg", ".png".
bool IsPictureExtension(const std::string& ext);
// ".htm", ".html".
bool IsDocumentExtension(const std::string& ext);
// The folder of a name with its separator; "" for a bare name.
std::string FolderOf(const std::string& name);
std::string FileNameOf(const std::string& name);
// Separators written one way, so that names from trees, links and the archive compare.
std::string Backslashed(std::string name);
// "." and ".." steps folded as a browser resolves a link: "sub\..\a.htm" is "a.htm" of the same
// folder, and "." steps go, so the name is the archive's entry and the tree's document. The
// separators stay as written and the root is never climbed past.
std::string FoldDotSteps(const std::string& path);
// The same file whatever the separators and the letter case.
bool SameFile(const std::string& a, const std::string& b);
// A web address or another scheme than a file's ("http:", "mailto:"); a drive letter is none.
bool HasUrlScheme(const std::string& link);
// A name as a page writes it ("file://" removed, "/" as "\", "|" as ":") made a full name against
// baseFolder.
std::string ResolveLink(const std::string& link, const std::string& baseFolder);
// A name written into a generated page's attribute: markup and URL characters escaped.
std::string AttributeName(const std::string& name);
