#pragma once
// Names cut into their parts: folder, file name, extension, and "." and ".." steps folded. "\" and
// "/" are both separators; the names are Windows-1251 and are not looked up anywhere. In a
// namespace of their own; document/DocumentNames gives the same rules under the names pages use.

#include <string>

namespace paths {

// The folder of a name with its trailing separator; "" for a bare name.
std::string FolderOf(const std::string& name);
// The last component of a name (the whole name when it has no separator).
std::string FileNameOf(const std::string& name);
// The extension of the last component from its last dot, lower-cased ("" when none).
std::string ExtensionOf(const std::string& name);
// The name without the extension ExtensionOf gives.
std::string WithoutExtension(const std::string& name);

// "." and ".." steps folded as a browser folds them: "." steps and empty steps go, ".." removes
// the step before it. A root (a drive and its colon, a leading separator) is never climbed past
// (the ".." goes); a name without one keeps the ".." steps it cannot fold ("..\a" stays). The
// separators stay as written, and so does a trailing one.
std::string FoldDotSteps(const std::string& path);

} // namespace paths
