#include "platform/DesktopApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QSet<QString> TypesOf(const QMimeType& type) {
    QSet<QString> names;
    const auto add = [&names](const QMimeType& t) {
        names.insert(t.name());
        for (const QString& alias : t.aliases())
            names.insert(alias);
    };
    add(type);
    QMimeDatabase db;
    for (const QString& ancestor : type.allAncestors())
        add(db.mimeTypeForName(ancestor));
    // Every file is a kind of these: a program that takes any bytes is no handler for a movie.
    names.remove(QStringLiteral("application/octet-stream"));
    names.remove(QString());
    return names;
}

// Whether a section of an INI-like file names one of the types. With key empty the types are the
// keys (mimeapps.list: "text/plain=a.desktop;b.desktop;"); else they are the ";"-separated
// values of that key (a desktop entry: "MimeType=text/plain;image/png;").
bool MentionsAny(const QString& path, const QString& section, const QString& key,
                 const QSet<QString>& types) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString current;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        if (current != section)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QStringList values = line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (key.isEmpty()) {
            if (types.contains(name) && !values.isEmpty())
                return true;
        } else if (name == key) {
            for (const QString& value : values)
                if (types.contains(value.trimmed()))
                    return true;
        }
    }
    return false;
}

} // namespace

bool HasDesktopApplication(const QString& hostFile) {
    // Without the desktop's type database nothing can be told: the opener may still know.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(hostFile);
    if (!type.isValid() || type.isDefault())
        return true;
    const QSet<QString> types = TypesOf(type);
    // Associations the user or the system chose, then the types installed programs declare.
    QStringList lists;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) +
             QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& list : lists)
        for (const char* section : {"[Default Applications]", "[Added Associations]"})
            if (MentionsAny(list, QLatin1String(section), QString(), types))
                return true;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator entries(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            if (MentionsAny(entries.next(), QStringLiteral("[Desktop Entry]"),
                            QStringLiteral("MimeType"), types))
                return true;
    }
    return false;
}
