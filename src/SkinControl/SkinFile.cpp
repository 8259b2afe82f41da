#include "SkinControl/SkinFile.h"

#include "document/Pictures.h"

#include "archive/Archive.h"
#include "archive/ResourceLoaders.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

// What one skin file gave. Pictures are only named here: each is decoded when first used (a
// skin may list big pictures it never shows), once per file whatever names it has.
struct TSkinData {
    QString Sheet;
    std::map<std::string, std::string> Files;       // archive name by lower-cased picture name
    mutable std::map<std::string, QPixmap> Decoded; // by archive name
};

namespace {

std::map<std::string, std::shared_ptr<const TSkinData>>& Cache() {
    static std::map<std::string, std::shared_ptr<const TSkinData>> cache;
    return cache;
}

std::string Text(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// The folder the pictures of this process are written to, made on first use.
QTemporaryDir* PictureFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder)
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/chitalka-skin-XXXXXX"));
    return folder->isValid() ? folder.get() : nullptr;
}

// A picture's name joined to the skin file's folder: "." and ".." resolved, "\" between the
// parts, so it is the archive's own spelling of a name below the disc's root.
std::string PictureName(const std::string& skinPath, const std::string& name) {
    std::string joined = IsAbsolutePath(name) ? name : paths::FolderOf(skinPath) + name;
    // An absolute name's root stays as written: "/" is what makes it absolute here.
    for (size_t i = IsAbsolutePath(joined) ? 1 : 0; i < joined.size(); ++i)
        if (joined[i] == '/')
            joined[i] = '\\';
    std::string folded = paths::FoldDotSteps(joined);
    if (folded.size() > 1 && IsPathSeparator(folded.back()))
        folded.pop_back();
    // A leading "\" only says "below the disc's root", which archive names are anyway.
    if (!IsAbsolutePath(folded) && !folded.empty() && IsPathSeparator(folded[0]))
        folded.erase(0, 1);
    return folded;
}

bool IsBlankOrComment(const std::string& line) {
    const std::string text = Trim(line);
    return text.empty() || text[0] == ';' || text[0] == '#';
}

// "[name]" made of letters, digits and "_" only, so no style sheet selector is taken for one.
bool SectionHeader(const std::string& line, std::string& name) {
    const std::string text = Trim(line);
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    name = cp1251::Lower(text.substr(1, text.size() - 2));
    return true;
}

// What the text of a skin file says, before any picture is read.
struct TSkinText {
    std::string Sheet;
    std::vector<std::pair<std::string, std::string>> Pictures; // name, file
    std::vector<std::string> Faults;
    bool Fatal = false; // the file is no skin: nothing of it is used
};

TSkinText ParseSkinText(std::string_view text) {
    TSkinText skin;
    auto lineFault = [&skin](size_t number, const std::string& fault) {
        skin.Faults.push_back(Text("строка ") + std::to_string(number) + ": " + fault);
    };
    bool hasStyle = false;
    std::string section;
    size_t number = 0;
    ForEachTextLine(text, [&](std::string_view view) {
        ++number;
        const std::string line(view);
        std::string name;
        if (SectionHeader(line, name)) {
            section = name;
            if (name == "style")
                hasStyle = true;
            else if (name != "pictures")
                lineFault(number, Text("неизвестный раздел [") + name + "]");
            return;
        }
        if (section == "style") {
            skin.Sheet += line;
            skin.Sheet += '\n';
        } else if (section == "pictures") {
            if (IsBlankOrComment(line))
                return;
            const size_t eq = line.find('=');
            const std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
            const std::string file = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
            if (key.empty() || file.empty())
                lineFault(number, Text("ожидается имя=файл картинки"));
            else
                skin.Pictures.emplace_back(cp1251::Lower(key), file);
        } else if (section.empty() && !IsBlankOrComment(line) && !skin.Fatal) {
            lineFault(number, Text("текст вне раздела"));
            skin.Fatal = true;
        }
    });
    if (!hasStyle && !skin.Fatal) {
        skin.Faults.push_back(Text("нет раздела [style]"));
        skin.Fatal = true;
    }
    return skin;
}

// The pictures a skin names, read beside the skin file: a missing one, one whose header no reader
// knows or one past the size limit is a fault; the rest are decoded when first used.
std::map<std::string, std::string> FindSkinPictures(const std::string& skinPath,
                                                    const TSkinText& skin,
                                                    std::vector<std::string>& faults) {
    std::map<std::string, std::string> files;
    for (const auto& [name, file] : skin.Pictures) {
        const std::string archiveName = PictureName(skinPath, file);
        if (!PackFileExists(archiveName)) {
            faults.push_back(Text("картинка ") + name + Text(": не найден файл ") + archiveName);
            continue;
        }
        try {
            const TPack pack(archiveName);
            QByteArray data = QByteArray::fromRawData(pack.View().data(),
                                                      static_cast<qsizetype>(pack.View().size()));
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            const QSize size = QImageReader(&buffer).size();
            if (!size.isValid())
                throw EPictureError(Text("формат картинки не распознан"));
            CheckPictureSize(size.width(), size.height());
            files[name] = archiveName;
        } catch (const EPictureError& error) {
            faults.push_back(Text("картинка ") + name + ": " + archiveName + ": " + error.what());
        }
    }
    return files;
}

// A picture's file decoded; a null image (and the fault) when it cannot be.
QImage DecodeFile(const std::string& archiveName, std::string* fault) {
    try {
        QImage image = DecodePicture(TPack(archiveName).Content());
        if (image.isNull())
            throw EPictureError(Text("пустая картинка"));
        return image;
    } catch (const EPictureError& error) {
        if (fault)
            *fault = archiveName + ": " + error.what();
        return {};
    }
}

// url(picture:NAME), the name quoted or not, becomes the path of the picture's file, written
// once per picture to the process's folder.
QString ResolvePictureReferences(const QString& sheet,
                                 const std::map<std::string, std::string>& pictures,
                                 std::vector<std::string>& faults) {
    static const QRegularExpression reference(
        QStringLiteral(R"(url\(\s*(["']?)picture:([^"')]*)\1\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    QString resolved;
    qsizetype done = 0;
    std::map<std::string, QString> files;
    std::map<std::string, QString> written; // by archive name: one file per picture file
    for (auto match = reference.globalMatch(sheet); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const std::string name = cp1251::Lower(Trim(FromQString(m.captured(2))));
        QString file;
        if (const auto known = files.find(name); known != files.end()) {
            file = known->second;
        } else if (const auto picture = pictures.find(name); picture != pictures.end()) {
            if (const auto same = written.find(picture->second); same != written.end()) {
                file = same->second;
            } else {
                // Decoded for the file alone and let go at once: Qt reads the file when it paints.
                std::string fault;
                const QImage image = DecodeFile(picture->second, &fault);
                if (image.isNull()) {
                    faults.push_back(Text("картинка ") + name + ": " + fault);
                } else {
                    if (QTemporaryDir* folder = PictureFolder()) {
                        static int serial = 0;
                        file = folder->filePath(QStringLiteral("%1.png").arg(++serial));
                        if (!image.save(file, "PNG"))
                            file.clear();
                    }
                    if (file.isEmpty())
                        faults.push_back(Text("картинка ") + name +
                                         Text(": не удалось записать во временную папку"));
                }
                written[picture->second] = file;
            }
            files[name] = file;
        } else {
            faults.push_back(Text("неизвестная картинка ") + name);
            files[name] = QString();
        }
        resolved += QStringView(sheet).mid(done, m.capturedStart() - done);
        resolved += QStringLiteral("url(\"%1\")").arg(file);
        done = m.capturedEnd();
    }
    resolved += QStringView(sheet).mid(done);
    return resolved;
}

std::shared_ptr<const TSkinData> ReadSkin(const std::string& path) {
    auto data = std::make_shared<TSkinData>();
    if (path.empty())
        return data;
    const TPack pack(path);
    if (pack.Empty() && !PackFileExists(path))
        return data; // the archive has said so

    TSkinText skin = ParseSkinText(pack.View());
    std::vector<std::string> faults = std::move(skin.Faults);
    if (!skin.Fatal) {
        data->Files = FindSkinPictures(path, skin, faults);
        data->Sheet = ResolvePictureReferences(ToQString(skin.Sheet), data->Files, faults);
    }
    if (!faults.empty()) {
        std::string message = Text("Ошибка в файле скина ") + path;
        if (skin.Fatal)
            message += Text(" (скин не загружен)");
        message += ":";
        for (const std::string& fault : faults)
            message += "\r\n" + fault;
        Dialogs().ShowMessage(message);
    }
    if (skin.Fatal)
        return std::make_shared<TSkinData>();
    return data;
}

} // namespace

TThemeLink::TThemeLink(const std::string& path) : FilePath(path) {
    const std::string key = cp1251::Lower(path);
    auto& cache = Cache();
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, ReadSkin(path)).first;
    Data = found->second;
    Sheet = Data->Sheet;
}

QPixmap TThemeLink::Picture(const std::string& name) const {
    if (!Data)
        return {};
    const auto file = Data->Files.find(cp1251::Lower(name));
    if (file == Data->Files.end())
        return {};
    auto decoded = Data->Decoded.find(file->second);
    if (decoded == Data->Decoded.end()) {
        std::string fault;
        const QImage image = DecodeFile(file->second, &fault);
        if (image.isNull())
            Dialogs().ShowMessage(Text("Ошибка в файле скина ") + FilePath + ":\r\n" +
                                  Text("картинка ") + cp1251::Lower(name) + ": " + fault);
        decoded = Data->Decoded.emplace(file->second, QPixmap::fromImage(image)).first;
    }
    return decoded->second;
}

void TThemeLink::ApplyTo(QWidget* widget) const {
    if (widget && widget->styleSheet() != Sheet)
        widget->setStyleSheet(Sheet);
}

void ClearSkinCache() {
    Cache().clear();
}
