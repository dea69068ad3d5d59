// resgen: regenerates the program's resources from the sources under resources/.
//   resgen strings <strings dir> <out dir>
//   resgen icons <map file> <out dir> [<font file> <css file>]
//   resgen pictures <out dir>
//   resgen sounds <out dir>
//   resgen sheet <images dir> <out png>
//   resgen all <resources dir> <out root>   (builtin/, Images/, Sounds/ under out root)
#include "resgen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

const char* kFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* kCssFile = "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css";

int usage()
{
    std::fputs("usage: resgen strings|icons|pictures|sounds|sheet|all ...\n", stderr);
    return 2;
}

int report(const QStringList& problems)
{
    for (const QString& p : problems)
        std::fprintf(stderr, "resgen: %s\n", qPrintable(p));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

namespace resgen {

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    old.close();
    // Temp file and rename, so that a build reading the folder never sees half a file.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        f.remove();
        return false;
    }
    f.close();
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

} // namespace resgen

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Keeps the offscreen platform quiet when run from a build without a session.
        const QByteArray dir = QDir::tempPath().toUtf8() + "/resgen-runtime";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(
            QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.isEmpty())
        return usage();
    const QString cmd = a[0];
    const QString font = a.size() > 4 ? a[3] : QString::fromLatin1(kFontFile);
    const QString css = a.size() > 4 ? a[4] : QString::fromLatin1(kCssFile);
    if (cmd == QLatin1String("strings") && a.size() == 3)
        return report(resgen::generateStrings(a[1], a[2]));
    if (cmd == QLatin1String("icons") && a.size() >= 3)
        return report(resgen::generateIcons(a[1], font, css, a[2]));
    if (cmd == QLatin1String("pictures") && a.size() == 2)
        return report(resgen::generatePictures(a[1]));
    if (cmd == QLatin1String("sounds") && a.size() == 2)
        return report(resgen::generateSounds(a[1]));
    if (cmd == QLatin1String("sheet") && a.size() == 3)
        return report(resgen::writeContactSheet(a[1], a[2]));
    if (cmd == QLatin1String("all") && a.size() >= 3) {
        const QString src = a[1];
        const QString out = a[2];
        QStringList p
            = resgen::generateStrings(src + QStringLiteral("/strings"), out + QStringLiteral("/builtin"));
        p << resgen::generateIcons(
            src + QStringLiteral("/icons/icons.map"), font, css, out + QStringLiteral("/Images"));
        p << resgen::generatePictures(out + QStringLiteral("/Images"));
        p << resgen::generateSounds(out + QStringLiteral("/Sounds"));
        return report(p);
    }
    return usage();
}
