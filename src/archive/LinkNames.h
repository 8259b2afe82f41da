#pragma once
// Names inside documents as the reader resolves them: links, pictures and style sheets are named
// relative to the document's folder, "/" or "\" between folders, "." and ".." folded as a browser
// folds them. Shared by the HTML view and the disc checker, so that both find the same file.

#include <string>

// The extension of a name's last component, lower-cased, with its dot ("" when none).
std::string ExtensionOf(const std::string& name);
bool IsPictureExtension(const std::string& ext);
bool IsDocumentExtension(const std::string& ext);
// The folder part of a name with its trailing separator ("" when none), and the last component.
std::string FolderOf(const std::string& name);
std::string FileNameOf(const std::string& name);
// "." and ".." steps folded: "sub\..\a.htm" is "a.htm" of the same folder, "." steps go. The
// separators stay as written and the root is never climbed past.
std::string FoldDotSteps(const std::string& path);
// A web address or another scheme than a file's ("http:", "mailto:"); a drive letter is none.
bool HasUrlScheme(const std::string& link);
// The full name of a link (without "#anchor" or "?query") written in a document whose folder is
// baseFolder: "file://" and URL-style drives ("/c|/dir") understood, absolute names kept.
std::string ResolveLinkName(const std::string& link, const std::string& baseFolder);
