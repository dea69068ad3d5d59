// The built-in resources: translation tables, pictures beside the program, sounds and the
// generator that makes them.
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>

#include "base/languages.h"
#include "resgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

const QStringList kLanguages = {"en", "de", "fr", "nl", "it", "es", "sv", "ru"};

QString sourceDir()
{
    return QStringLiteral(ZARVO_SOURCE_DIR);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Table {
    std::map<QString, QString> entries; // key -> value, as read
    QStringList problems;
};

// Reads a table the way the program does (entry lines hold `" = "`), and also reports every
// line that the program would silently ignore.
Table parseTable(const QByteArray& bytes)
{
    Table t;
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        t.problems << QStringLiteral("no byte-order mark");
    const QString text = QString::fromUtf8(bytes.mid(3));
    if (text.toUtf8() != bytes.mid(3))
        t.problems << QStringLiteral("not valid UTF-8");
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && !lines.last().isEmpty())
        t.problems << QStringLiteral("last line does not end in CR LF");
    static const QRegularExpression entry(QStringLiteral(R"re(^"([^"]+)" = "(.*)";$)re"));
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            t.problems << QStringLiteral("bare line break near: ") + line.left(40);
        if (line.isEmpty() || line.startsWith(QStringLiteral("/*")))
            continue;
        const auto m = entry.match(line);
        if (!m.hasMatch()) {
            t.problems << QStringLiteral("not an entry: ") + line;
            continue;
        }
        if (m.captured(2).isEmpty())
            t.problems << QStringLiteral("empty value: ") + m.captured(1);
        if (!t.entries.emplace(m.captured(1), m.captured(2)).second)
            t.problems << QStringLiteral("key repeats: ") + m.captured(1);
    }
    return t;
}

Table builtinTable(const QString& code)
{
    QFile f(QStringLiteral(":/rc/LS") + code);
    if (!f.open(QIODevice::ReadOnly)) {
        Table t;
        t.problems << QStringLiteral("not built in");
        return t;
    }
    return parseTable(f.readAll());
}

QString unescapeCpp(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == QLatin1Char('n') ? QStringLiteral("\n") : QString(c);
        } else {
            out += s[i];
        }
    }
    return out;
}

QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(
        sourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// A C++ string literal, optionally wrapped in QStringLiteral(...) or u"...".
const QString kLiteral
    = QStringLiteral(R"(\s*(?:QStringLiteral\(\s*|QLatin1String\(\s*|u8?)?"((?:[^"\\]|\\.)*)\"\)?+)");

// The languages object a call names first ("words_, ", "kit.words, ", "form_.languages(), ").
const QString kWordsArgument = QStringLiteral(R"((?:\s*[\w.>()-]+\s*,)?)");

// A lookup in a languages object ("words.text(", "kit.words.text(", "languages().text(") or a
// call that translates the key it is given after the languages object.
const QString kKeyCalls
    = QStringLiteral(
          R"((?:\b(?:words_?|languages\(\))\.text\(|\b(?:showWarning|confirmWarning|confirmQuestion|tr|ls)\()")
    + kWordsArgument + QStringLiteral(")");

// The translation keys among the literals of a source text. A literal that is only a format
// (followed by .arg) or holds no letter (such as "*") needs no entry.
QStringList keysInText(const QString& text)
{
    QStringList keys;
    auto take = [&](const QRegularExpressionMatch& m, int i) {
        const QString key = unescapeCpp(m.captured(i));
        if (key.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            keys << key;
    };
    const QRegularExpression single(kKeyCalls + kLiteral + QStringLiteral(R"((?!\s*\.arg\())"));
    const QRegularExpression asked(QStringLiteral(R"(\baskWithButtons\()") + kWordsArgument + kLiteral
        + QStringLiteral(",") + kLiteral + QStringLiteral(",") + kLiteral + QStringLiteral(",") + kLiteral);
    for (auto it = single.globalMatch(text); it.hasNext();)
        take(it.next(), 1);
    for (auto it = asked.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        for (int i = 1; i <= 4; ++i)
            take(m, i);
    }
    // Keys kept in tables: labels by object name, arrays of keys, lists a loop translates.
    const QRegularExpression labelled(
        QStringLiteral(R"re(\{\s*"\w+(?:Label|Caption)"\s*,)re") + kLiteral + "\\}");
    for (auto it = labelled.globalMatch(text); it.hasNext();)
        take(it.next(), 1);
    const QRegularExpression keyArray(
        QStringLiteral(R"(const char\* const k\w*Keys\[[^\]]*\]\s*=\s*\{([^}]*)\})"));
    const QRegularExpression translatedList(
        QStringLiteral(R"(for \(const char\* (\w+) : \{([^}]*)\}\)\s*[^;{]*\b(?:ls|tr|words_?\.text)\()")
        + kWordsArgument + QStringLiteral(R"(\s*(?:QLatin1String\(|QString::fromLatin1\()?\1\b)"));
    const QRegularExpression literal(kLiteral);
    auto takeAll = [&](const QString& list) {
        for (auto it = literal.globalMatch(list); it.hasNext();)
            take(it.next(), 1);
    };
    for (auto it = keyArray.globalMatch(text); it.hasNext();)
        takeAll(it.next().captured(1));
    for (auto it = translatedList.globalMatch(text); it.hasNext();)
        takeAll(it.next().captured(2));
    return keys;
}

// Every translation key written as a literal in the program's sources, with where it is.
std::map<QString, QString> keysUsedInSources()
{
    std::map<QString, QString> keys;
    for (const QString& file : sourceFiles())
        for (const QString& key : keysInText(QString::fromUtf8(readAll(file))))
            keys.emplace(key, QDir(sourceDir()).relativeFilePath(file));
    return keys;
}

bool hasKey(const Table& t, const QString& key)
{
    // Exactly as asked: a key found only in another spelling may be another word ("To", "to").
    return t.entries.count(key) > 0;
}

TEST(TranslationTables, AllEightAreBuiltInAndEveryLineIsAnEntry)
{
    for (const QString& code : kLanguages) {
        const Table t = builtinTable(code);
        EXPECT_TRUE(t.problems.isEmpty())
            << qPrintable(code) << ": " << qPrintable(t.problems.join(QStringLiteral("; ")));
        EXPECT_GT(t.entries.size(), 1u) << qPrintable(code);
    }
    // Lookup ignores the case of the resource name.
    EXPECT_FALSE(QFile(QStringLiteral(":/rc/LSpl")).exists());
}

TEST(TranslationTables, HaveTheSameKeysAndNoLangcode)
{
    const Table en = builtinTable(QStringLiteral("en"));
    for (const QString& code : kLanguages) {
        const Table t = builtinTable(code);
        // A request sends the translation of this key and relies on getting the key back.
        EXPECT_FALSE(hasKey(t, QStringLiteral("langcode"))) << qPrintable(code);
        QStringList missing, extra;
        for (const auto& [k, v] : en.entries)
            if (!t.entries.count(k))
                missing << k;
        for (const auto& [k, v] : t.entries)
            if (!en.entries.count(k))
                extra << k;
        EXPECT_TRUE(missing.isEmpty())
            << qPrintable(code) << " lacks: " << qPrintable(missing.join(QStringLiteral(" | ")));
        EXPECT_TRUE(extra.isEmpty()) << qPrintable(code)
                                     << " has extra: " << qPrintable(extra.join(QStringLiteral(" | ")));
    }
}

TEST(TranslationTables, OtherLanguagesAreTranslated)
{
    // A table that mostly repeats the English texts was not translated.
    const Table en = builtinTable(QStringLiteral("en"));
    for (const QString& code : kLanguages.mid(1)) {
        const Table t = builtinTable(code);
        int same = 0;
        for (const auto& [k, v] : t.entries)
            same += en.entries.count(k) && en.entries.at(k) == v;
        EXPECT_LT(same * 3, int(t.entries.size())) << qPrintable(code) << ": " << same << " of "
                                                   << t.entries.size() << " texts equal the English ones";
    }
}

TEST(TranslationTables, EveryKeyTheProgramUsesIsInEveryTable)
{
    const auto used = keysUsedInSources();
    for (const QString& code : kLanguages) {
        const Table t = builtinTable(code);
        QStringList missing;
        for (const auto& [key, where] : used)
            // "langcode" is asked for on purpose and must come back untranslated.
            if (key != QLatin1String("langcode") && !hasKey(t, key))
                missing << QStringLiteral("\"%1\" (%2)").arg(key, where);
        EXPECT_TRUE(missing.isEmpty())
            << qPrintable(code) << " lacks " << qPrintable(missing.join(QStringLiteral(", ")));
    }
}

TEST(TranslationTables, SourceScanFindsKeysInEveryCallForm)
{
    // The scan above is only as good as its patterns: check them on a sample.
    const QString sample = QStringLiteral(R"(
        words.text("Plain"); words_.text(QStringLiteral("Wrapped"));
        dialogs.showWarning(words, "Warned \"quoted\""); dialogs_.confirmQuestion(cells_.words, u"Sure?"); tr("Short");
        kit.dialogs.askWithButtons(kit.words, "Message", "Title", QStringLiteral("First"), "Second");
        OtherCall(words, "NotAKey"); words.text(QStringLiteral("Mode %1").arg(n)); words.text("*");
        attr("NotAKeyEither"); words_.text("langcode"); ls(form_.languages(), "Helper");
        xml.text("NotAKeyAtAll"); form->languages().text("Found");
        const std::pair<const char*, const char*> labels[] = {{"ToLabel", "To"}, {"Name", "NotALabel"}};
        const char* const kPeriodKeys[5] = {"Hour", "Week"};
        const char* const kColourNames[] = {"red"};
        for (const char* k : {"Enabled", "Disabled"})
            box->addItem(ls(words_, k));
        for (const char* key : {"pan", "tilt"}) { send(key); }
    )");
    EXPECT_EQ(keysInText(sample),
        QStringList({"Plain", "Wrapped", "Warned \"quoted\"", "Sure?", "Short", "langcode", "Helper", "Found",
            "Message", "Title", "First", "Second", "To", "Hour", "Week", "Enabled", "Disabled"}));
}

TEST(TranslationTables, TheProgramsLoaderSeesEveryEntry)
{
    // Looks every key up through the program's own loader, so a line it would skip shows.
    TzarvoLanguages words;
    for (const QString& code : kLanguages) {
        const Table t = builtinTable(code);
        ASSERT_TRUE(words.load(code)) << qPrintable(code);
        QStringList wrong;
        for (const auto& [key, value] : t.entries) {
            // Found as asked, a text stands as the table writes it.
            QString expected = value;
            expected.replace(QStringLiteral("\\n"), QStringLiteral("\n\r"));
            if (words.text(key) != expected)
                wrong << key;
        }
        EXPECT_TRUE(wrong.isEmpty()) << qPrintable(code) << ": "
                                     << qPrintable(wrong.join(QStringLiteral(" | ")));
        // A request sends this key's translation and relies on getting the key itself.
        EXPECT_EQ(words.text(QStringLiteral("langcode")), QStringLiteral("langcode")) << qPrintable(code);
        for (int type : {0, 1, 2, 5, -1, -5, -6, -7, -8, 31, 32, 36})
            EXPECT_FALSE(CommandTypeName(words, type).isEmpty()) << qPrintable(code) << " " << type;
    }
    ASSERT_TRUE(words.load(QStringLiteral("de")));
    EXPECT_EQ(HVACModeName(words, 0), QStringLiteral("Automatisch"));
    EXPECT_EQ(MonthShortName(words, 3), QStringLiteral("Mär"));
    // Keys that differ only in case are different words.
    EXPECT_EQ(words.text(QStringLiteral("To")), QStringLiteral("Bis"));
    EXPECT_EQ(words.text(QStringLiteral("to")), QStringLiteral("auf"));
    EXPECT_EQ(words.text(QStringLiteral("Hour")), QStringLiteral("Stunde"));
    EXPECT_EQ(words.text(QStringLiteral("intro_text001")), QStringLiteral("Willkommen in Ihrem Smart Home"));
    EXPECT_EQ(SunOffsetText(words, 68), QStringLiteral(" -1 Stunde"));
    ASSERT_TRUE(words.load(QStringLiteral("ru")));
    EXPECT_EQ(words.text(QStringLiteral("Hour")), QStringLiteral("Час"));
    EXPECT_EQ(words.text(QStringLiteral("To")), QStringLiteral("По"));
    ASSERT_TRUE(words.load(QStringLiteral("fr")));
    // Abbreviations keep the capital they have always been shown with.
    EXPECT_EQ(DayShortName(words, 2), QStringLiteral("Lun"));
    EXPECT_EQ(MonthShortName(words, 2), QStringLiteral("Févr"));
    ASSERT_TRUE(words.load(QStringLiteral("en")));
    EXPECT_EQ(HVACModeName(words, 4), QStringLiteral("Building protection"));
}

TEST(TranslationTables, EnglishTableGivesTheEnglishTexts)
{
    // Identifier keys get English texts; misspelt keys keep their spelling as keys.
    const Table en = builtinTable(QStringLiteral("en"));
    const std::map<QString, QString> expected = {
        {"Could not succesfully connect to the device.", "Could not successfully connect to the device."},
        {"ScreenCleanText", "You can safely clean your screen now."},
        {"Status stopped", "Current status: stopped"},
        {"PWR", "Home Power Balancer"},
        {"Update firmware", "Install update"},
    };
    for (const auto& [k, v] : expected) {
        ASSERT_TRUE(en.entries.count(k)) << qPrintable(k);
        EXPECT_EQ(en.entries.at(k), v) << qPrintable(k);
    }
}

// ------------------------------------------------------------------ pictures and sounds

QString imagesDir()
{
    return sourceDir() + QStringLiteral("/resources/Images");
}

// The program's picture lookup: a name without "." gets ".png". Names compare without case,
// as the built-in resources do and as the original platform's file system did.
bool pictureExists(const QString& name)
{
    const QString file = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png");
    static const QStringList all = QDir(imagesDir()).entryList(QDir::Files);
    for (const QString& f : all)
        if (f.compare(file, Qt::CaseInsensitive) == 0)
            return true;
    return QFile::exists(QStringLiteral(":/rc/") + name);
}

// Pictures the program builds from parts of names or reads through tables, so that no literal
// in the sources shows them.
QStringList pictureNamesBuiltByTheProgram()
{
    QStringList names = {
        "krullenrechts",
        "darklinnen",
        "tegels",
        "curtains",
        "demo1_floorplan",
        "demo1_icon_fp",
        "demo1_bedroom",
        "demo1_kitchen",
        "demo1_living",
        "demo2_officefp",
        "rotate",
        "IM221w",
        "IMnone",
        "BBclose",
        "BBmin",
        "BBnorm",
        "winter.jpeg",
        "lente.jpeg",
        "zomer.jpeg",
        "herfst.jpeg",
        "startuplogo",
        "design01preview_dm",
        "rtcdesign01-r4dm",
        "pageiconBlauw",
        "pageiconWit",
        "pageiconZwart",
        "KnL0",
        "KnD1",
        "KnB1",
        "KnR1",
        "lamel",
        "minz",
        "plusz",
        "minw",
        "plusw",
        "minbutton1",
        "minbutton2",
        "plusbutton1",
        "plusbutton2",
        "camfull",
        "camnormal",
        "backx",
        "stop",
        "play",
        "rec",
        "sunriseicon2",
        "sunseticon2",
        "WI_lijn",
        "WI_wind",
        "WI_rain",
        "WI_nodata",
        "WI_error",
        "ocpp07.gif",
        "design01buttonbg",
        "design01icon2",
        "design01icon5",
        "design01icon6",
        "design01iconplus",
        "design01iconmin",
        "design01pageindi",
        "rgbmode0a",
        "rgbmode0b",
        "pwr_home",
        "pwr_home_bg",
        "pwr_grid",
        "pwr_usage",
        "pwr_prod_solar",
        "pwr_prod_turbine",
        "pwr_icon_active",
        "pwr_icon_scheduled",
        "pwr_icon_prio",
        "sonosfullscreen",
        "sonosqueue",
        "sonosfavorite",
        "sonosroom",
        "sonoscheckon",
        "sonoscheckoff",
        "sonosseekbar",
        "sonosplay",
        "sonospause",
        "sonosprev",
        "sonosnext",
        "sonosmute",
        "sonosspeaker",
        "sonosshuffle",
        "sonosrepeat",
        "sonosrepeat1",
        "im226",
        "im474",
        "im475",
        "im476",
        "IM411",
        "IM475",
    };
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("linen%1").arg(i);
    for (const char* code : {"en", "de", "fr", "nl", "it", "es", "sv", "ru"})
        names << QStringLiteral("hiuh%1text").arg(QLatin1String(code));
    for (int i = 1; i <= 7; ++i)
        names << QStringLiteral("design01preview%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("design01chartp%1").arg(i) << QStringLiteral("blinds0%1-1").arg(i)
              << QStringLiteral("blinds0%1-5").arg(i);
    for (int i = 0; i <= 4; ++i)
        names << QStringLiteral("pwr_bat_s%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        names << QStringLiteral("intro%1").arg(i) << QStringLiteral("rtcdesign01-r%1").arg(i)
              << QStringLiteral("pwr_bat_r%1.gif").arg(i) << QStringLiteral("pwr_bat_g%1.gif").arg(i);
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("hvac02%1").arg(i);
    for (const char* n : {"hour", "day", "week", "month", "year"})
        names << QStringLiteral("cal-") + QLatin1String(n);
    for (const char* c : {"red", "blue", "yellow", "green", "orange", "purple"})
        names << QStringLiteral("color%1S").arg(QLatin1String(c));
    for (const char* s : {"_l", "_d", "_dg", "_dp"})
        names << QStringLiteral("pwr_arrow_toright%1.gif").arg(QLatin1String(s))
              << QStringLiteral("pwr_arrow_toleft%1.gif").arg(QLatin1String(s));
    for (const char* n : {"01", "02", "03", "04", "09", "10", "11", "13", "50"})
        names << QStringLiteral("WI_%1d").arg(QLatin1String(n))
              << QStringLiteral("WI_%1n").arg(QLatin1String(n));
    for (const char* n : {"01", "02", "03", "04", "06", "07", "08", "09"})
        names << QStringLiteral("ocpp%1").arg(QLatin1String(n));
    for (const char* n : {"001", "002", "003", "004", "004d1", "005", "006", "007", "008", "008d1", "009",
             "010", "011", "012", "013", "014", "018", "019", "020d1", "021d1", "022d1", "023d1", "030d1",
             "031d1", "032d1", "033d1", "035d1", "036d1"})
        names << QStringLiteral("rtc") + QLatin1String(n);
    for (const char* n : {"0d1", "1", "1d1", "2", "2d1", "3", "3d1"})
        names << QStringLiteral("rgbmode") + QLatin1String(n);
    for (const char* n : {"2168", "2095", "2424", "2423", "2686", "2688", "2690", "2691", "1069", "1066",
             "2671", "2673", "2411", "2410", "2317", "2304"})
        names << QStringLiteral("d1in") + QLatin1String(n);
    for (const char* n : {"otheruser", "ocpp", "dishwasher", "washer", "dryer", "boiler", "heater", "cooler",
             "pump", "vacuum"})
        names << QStringLiteral("pwr_icon_") + QLatin1String(n);
    return names;
}

// Picture names and icon numbers written as literals in the program's sources.
std::map<QString, QString> picturesUsedInSources()
{
    std::map<QString, QString> names;
    const QRegularExpression named(
        QStringLiteral(R"((?:getResourceImage|imageNamedOfColor|ResourceImage)\()") + kLiteral);
    const QRegularExpression icon(QStringLiteral(R"(getIcon\(\s*(\d+)\s*,)"));
    for (const QString& file : sourceFiles()) {
        const QString text = QString::fromUtf8(readAll(file));
        const QString where = QDir(sourceDir()).relativeFilePath(file);
        for (auto it = named.globalMatch(text); it.hasNext();)
            names.emplace(unescapeCpp(it.next().captured(1)), where);
        for (auto it = icon.globalMatch(text); it.hasNext();) {
            const int n = it.next().captured(1).toInt();
            if (n >= 1 && n <= 998)
                names.emplace(QStringLiteral("IM%1").arg(n, 3, 10, QLatin1Char('0')), where);
        }
    }
    return names;
}

TEST(Pictures, EveryIconNumberHasAPicture)
{
    QStringList missing;
    for (int n = 1; n <= 998; ++n) {
        const QString name = QStringLiteral("IM%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!pictureExists(name))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QStringLiteral(" ")));
}

TEST(Pictures, EveryNamedPictureExistsAndDecodes)
{
    QStringList missing, broken;
    for (const QString& name : pictureNamesBuiltByTheProgram()) {
        if (!pictureExists(name)) {
            missing << name;
            continue;
        }
        const QString file = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png");
        QDir dir(imagesDir());
        for (const QString& f : dir.entryList(QDir::Files))
            if (f.compare(file, Qt::CaseInsensitive) == 0 && QImage(dir.filePath(f)).isNull())
                broken << f;
    }
    for (const auto& [name, where] : picturesUsedInSources())
        if (!pictureExists(name))
            missing << QStringLiteral("%1 (%2)").arg(name, where);
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << qPrintable(missing.join(QStringLiteral(", ")));
    EXPECT_TRUE(broken.isEmpty()) << "undecodable: " << qPrintable(broken.join(QStringLiteral(", ")));
}

TEST(Pictures, SpinnerStripHoldsSixSquareFrames)
{
    const QImage strip(imagesDir() + QStringLiteral("/rotate.png"));
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.width(), 6 * strip.height());
}

TEST(Pictures, AnimationsPlayInAMovie)
{
    QStringList gifs = QDir(imagesDir()).entryList({QStringLiteral("*.gif")}, QDir::Files);
    ASSERT_FALSE(gifs.isEmpty());
    for (const QString& f : gifs) {
        QMovie movie(imagesDir() + QLatin1Char('/') + f);
        ASSERT_TRUE(movie.isValid()) << qPrintable(f);
        EXPECT_GT(movie.frameCount(), 1) << qPrintable(f);
        int decoded = 0;
        for (int i = 0; i < movie.frameCount(); ++i)
            decoded += movie.jumpToFrame(i) && !movie.currentImage().isNull();
        EXPECT_EQ(decoded, movie.frameCount()) << qPrintable(f);
    }
}

TEST(Pictures, GifWriterKeepsEveryPixel)
{
    // Noise defeats the compression, so the code table fills and restarts several times.
    QList<QImage> frames;
    quint32 seed = 1;
    for (int f = 0; f < 3; ++f) {
        QImage img(200, 150, QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int v = int((seed >> 24) % 200);
                img.setPixel(
                    x, y, (seed >> 20) % 7 == 0 ? qRgba(0, 0, 0, 0) : qRgb(v, 255 - v, (v * 3) % 256));
            }
        frames << img;
    }
    QByteArray gif = resgen::encodeGif(frames, 100);
    QBuffer buf(&gif);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "gif");
    for (int f = 0; f < frames.size(); ++f) {
        const QImage back = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), frames[f].size()) << "frame " << f;
        int wrong = 0;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = frames[f].pixel(x, y), b = back.pixel(x, y);
                wrong += qAlpha(a) < 128 ? qAlpha(b) != 0
                                         : (b | 0xff000000) != (a | 0xff000000) || qAlpha(b) != 255;
            }
        EXPECT_EQ(wrong, 0) << "frame " << f;
    }
    // One colour too many for a palette.
    QImage many(300, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 300; ++x)
        many.setPixel(x, 0, qRgb(x % 256, x / 256, 7));
    EXPECT_TRUE(resgen::encodeGif({many}, 100).isEmpty());
}

TEST(Pictures, IconsAreLightOnTransparent)
{
    // The program tints icons by replacing their colour: they must be light shapes on a
    // transparent ground, or a tinted icon becomes a filled square.
    for (const char* name : {"IM001", "IM411", "IM998", "rtc002", "sonosplay"}) {
        const QImage img
            = QImage(imagesDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))
                  .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull()) << name;
        int clear = 0, ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                clear += qAlpha(c) == 0;
                ink += qAlpha(c) == 255 && qGray(c) > 200;
            }
        EXPECT_GT(clear, img.width() * img.height() / 4) << name;
        EXPECT_GT(ink, 50) << name;
    }
}

TEST(Sounds, AreShortPcmWaveFiles)
{
    const QStringList files
        = QDir(sourceDir() + QStringLiteral("/resources/Sounds")).entryList({"*.wav"}, QDir::Files);
    ASSERT_GE(files.size(), 4);
    for (const QString& f : files) {
        const QByteArray b = readAll(sourceDir() + QStringLiteral("/resources/Sounds/") + f);
        ASSERT_GT(b.size(), 44) << qPrintable(f);
        EXPECT_TRUE(b.startsWith("RIFF") && b.mid(8, 8) == "WAVEfmt ") << qPrintable(f);
        const auto u32 = [&](int at) {
            return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
                | quint32(quint8(b[at + 3])) << 24;
        };
        EXPECT_EQ(u32(4), quint32(b.size() - 8)) << qPrintable(f);
        EXPECT_EQ(u32(40), quint32(b.size() - 44)) << qPrintable(f);
        const double seconds = double(u32(40)) / u32(28);
        EXPECT_GT(seconds, 0.1) << qPrintable(f);
        EXPECT_LT(seconds, 3.0) << qPrintable(f);
    }
}

// ------------------------------------------------------------------ style sheet

TEST(StyleSheet, NamesEveryStyleAndParses)
{
    QFile light(QStringLiteral(":/rc/AppStyle")), dark(QStringLiteral(":/rc/AppStyleDark"));
    ASSERT_TRUE(light.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dark.open(QIODevice::ReadOnly));
    const QString css = QString::fromUtf8(light.readAll());
    QStringList styles = {"panelstylenb", "panelstylebg", "panelpopupbgstyle", "panelpopupbgstylenv",
        "panelwindowstyle", "panelaboutstyle", "panellistviewbg", "calloutpanelstyle", "scrollboxstyle",
        "panelpopupbgstyled1", "panelpopupbgstyled1dm", "panelpopupbgstyled1dm5", "panelpopupbgstyled1dm6",
        "panelpopupbgstyled1introx", "labelaboutstyle", "editstyle", "editD01style", "ScenariosLVStyle1",
        "SceneDetailStyle1", "buttonwhite", "buttonwhitered", "buttonaboutstyle", "backtoolbutton",
        "progressbarstyleCS", "trackbarstyle", "trackbarstyleCT", "trackbarstyleS", "trackbarstyleD01CT",
        "trackbarstyleD01Red", "trackbarstyleD01Green", "trackbarstyleD01Blue", "trackbarstyleD01Sat",
        "trackbarstyleD01C00"};
    for (int i = 1; i <= 6; ++i)
        styles << QStringLiteral("switchstyleD01C0%1").arg(i) << QStringLiteral("trackbarstyleD01C0%1").arg(i)
               << QStringLiteral("trackbarstyleD01XXC0%1").arg(i)
               << QStringLiteral("trackbarstyleD01CamC0%1").arg(i);
    for (const QString& s : styles)
        EXPECT_TRUE(css.contains(QStringLiteral("zstyle=\"%1\"").arg(s))) << qPrintable(s);

    // Qt reports a sheet it cannot parse as a warning when a widget is polished with it.
    static QStringList warnings;
    warnings.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    QWidget w;
    w.setStyleSheet(css + QString::fromUtf8(dark.readAll()));
    QSlider slider(&w);
    slider.setProperty("zstyle", "trackbarstyleD01C03");
    w.ensurePolished();
    slider.ensurePolished();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(QStringLiteral("; ")));
}

// ------------------------------------------------------------------ the generator

// Runs the generator; false (and the reason) when it fails.
bool runGenerator(const QStringList& args, QString* error)
{
    QProcess p;
    p.start(QStringLiteral(ZARVO_RESGEN), args);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// Files of a folder by name, with a digest of their bytes.
std::map<QString, QByteArray> digests(const QString& dir, const QStringList& filters = {})
{
    std::map<QString, QByteArray> out;
    QDir d(dir);
    for (const QString& f : d.entryList(filters, QDir::Files))
        out.emplace(f, QCryptographicHash::hash(readAll(d.filePath(f)), QCryptographicHash::Sha256));
    return out;
}

QStringList differences(const std::map<QString, QByteArray>& a, const std::map<QString, QByteArray>& b)
{
    QStringList diff;
    for (const auto& [f, h] : a)
        if (!b.count(f) || b.at(f) != h)
            diff << f;
    for (const auto& [f, h] : b)
        if (!a.count(f))
            diff << f;
    return diff;
}

// Pictures of two folders that differ by more than rasteriser rounding: anti-aliasing and
// blending may round differently on another processor, so pixels are compared, not bytes.
QStringList pictureDifferences(const QString& dirA, const QString& dirB)
{
    QStringList diff;
    const QStringList a = QDir(dirA).entryList(QDir::Files);
    const QStringList b = QDir(dirB).entryList(QDir::Files);
    for (const QString& f : b)
        if (!a.contains(f))
            diff << f;
    for (const QString& f : a) {
        if (!b.contains(f)) {
            diff << f;
            continue;
        }
        const QImage x = QImage(QDir(dirA).filePath(f)).convertToFormat(QImage::Format_ARGB32);
        const QImage y = QImage(QDir(dirB).filePath(f)).convertToFormat(QImage::Format_ARGB32);
        if (x.isNull() || y.isNull() || x.size() != y.size()) {
            diff << f;
            continue;
        }
        qint64 total = 0, far = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto* px = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* py = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < x.width(); ++col) {
                const int d = std::max({std::abs(qRed(px[col]) - qRed(py[col])),
                    std::abs(qGreen(px[col]) - qGreen(py[col])), std::abs(qBlue(px[col]) - qBlue(py[col])),
                    std::abs(qAlpha(px[col]) - qAlpha(py[col]))});
                total += d;
                if (d > 24)
                    ++far;
            }
        }
        const qint64 pixels = qint64(x.width()) * x.height();
        if (total > pixels * 2 || far * 200 > pixels)
            diff << f;
    }
    return diff;
}

bool fontsPresent()
{
    return QFile::exists(QStringLiteral(
               "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"))
        && QFile::exists(QStringLiteral("/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"));
}

TEST(Generator, CommittedResourcesAreTheGeneratorsOutput)
{
    // A hand edit of a generated file, or a source change without regenerating, shows here.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString res = sourceDir() + QStringLiteral("/resources");
    QString error;
    ASSERT_TRUE(runGenerator({"strings", res + "/strings", out.path() + "/builtin"}, &error))
        << qPrintable(error);
    ASSERT_TRUE(runGenerator({"sounds", out.path() + "/Sounds"}, &error)) << qPrintable(error);
    EXPECT_EQ(differences(digests(out.path() + "/builtin"), digests(res + "/builtin", {"LS*.strings"})),
        QStringList());
    EXPECT_EQ(differences(digests(out.path() + "/Sounds"), digests(res + "/Sounds")), QStringList());
    if (!fontsPresent())
        GTEST_SKIP() << "the icon and text fonts are not installed: pictures not compared";
    ASSERT_TRUE(runGenerator({"icons", res + "/icons/icons.map", out.path() + "/Images"}, &error))
        << qPrintable(error);
    ASSERT_TRUE(runGenerator({"pictures", out.path() + "/Images"}, &error)) << qPrintable(error);
    EXPECT_EQ(pictureDifferences(out.path() + "/Images", res + "/Images"), QStringList());
}

TEST(Generator, GivesTheSameBytesTwice)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    const QString res = sourceDir() + QStringLiteral("/resources");
    QString error;
    for (const QTemporaryDir* d : {&a, &b}) {
        ASSERT_TRUE(runGenerator({"strings", res + "/strings", d->path() + "/builtin"}, &error))
            << qPrintable(error);
        ASSERT_TRUE(runGenerator({"sounds", d->path() + "/Sounds"}, &error)) << qPrintable(error);
        if (fontsPresent()) {
            ASSERT_TRUE(runGenerator({"pictures", d->path() + "/Images"}, &error)) << qPrintable(error);
        }
    }
    for (const char* sub : {"/builtin", "/Sounds", "/Images"}) {
        EXPECT_EQ(differences(digests(a.path() + sub), digests(b.path() + sub)), QStringList()) << sub;
    }
}

TEST(Generator, RefusesTablesThatWouldBreakLookups)
{
    // Each case: a key list and a German file, and a word the refusal must name.
    struct Case {
        const char* keys;
        const char* de;
        const char* expect;
    };
    const Case cases[] = {
        {"Hello\n", "Hello\n", "no translation"}, // a key without its text
        {"a=b\n", "", "could not be looked up"}, // "=" ends the name part
        {"langcode\n", "", "untranslated"}, // must come back as the key
        {"Open\nOpen\n", "", "repeats"}, // the same spelling twice
        {"Turn off at \n", "Turn off at \tAusschalten um\n", "trailing blank"},
        {"%s done\n", "%s done\tfertig\n", "placeholders"},
        {"Hello\n", "Hello\t\n", "empty value"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.path() + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(QStringLiteral("keys.txt"), c.keys);
        write(QStringLiteral("de.txt"), c.de);
        for (const char* code : {"fr", "nl", "it", "es", "sv", "ru"})
            write(QLatin1String(code) + QStringLiteral(".txt"), c.de);
        QString error;
        EXPECT_FALSE(runGenerator({"strings", dir.path(), dir.path() + "/out"}, &error)) << c.keys;
        EXPECT_TRUE(error.contains(QLatin1String(c.expect))) << c.keys << ": " << qPrintable(error);
        EXPECT_FALSE(QFile::exists(dir.path() + "/out/LSen.strings")) << c.keys;
    }
}

} // namespace
