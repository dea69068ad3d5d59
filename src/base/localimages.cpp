/*
 * Keeps an account's image index and picture files, fetches missing pictures one after another,
 * and serves decoded, recoloured, inverted or squared pictures. Load or processImageArray fills
 * info; tryLoadNextImage hands the next unloaded record to the getLocalImage hook, and parseData
 * stores the reply and asks for the next. getImage and getIcon look records up by identifier and
 * read their files through a cache, while getResourceImage caches the program's own pictures.
 * Changes to shared pictures go through one more cache, so equal requests reuse a result.
 */
#include "base/localimages.h"

#include "base/builtin.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/typedvalue.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QUrl>

namespace {

// An index holds one record per image of a configuration; this caps a damaged one.
constexpr size_t kMaxImageRecords = 1'000'000;

// Moves a file or folder only onto a free name, as the account swap expects.
bool moveIfFree(const QString& from, const QString& to)
{
    // A missing source or a taken target leaves both names as they are, so nothing is ever
    // overwritten here.
    if (!QFileInfo::exists(from) || QFileInfo::exists(to))
        return false;
    return QDir().rename(from, to);
}

// Decoded program pictures, by name; pictures are shared until a caller changes its copy.
QHash<QString, QImage>& resourceCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// The pixel loops need this format: 32 bits per pixel with alpha not multiplied into the colours.
// A picture already in it is returned sharing its data.
QImage toArgb(const QImage& b)
{
    return b.format() == QImage::Format_ARGB32 ? b : b.convertToFormat(QImage::Format_ARGB32);
}

// What was made from shared pictures (recoloured, inverted, squared), by the source picture's
// cache key and the operation: a list page asks for the same icon in the same colour for every
// cell. A cache key names one picture content for good (any change gives a new key), so an entry
// never goes stale; the results are shared, and a caller that changes its copy detaches from it.
enum class Derived : quint64 { Colour = 1, Invert = 2, Square = 3 };
constexpr int kMaxDerived = 256;

QHash<QPair<qint64, quint64>, QImage>& derivedCache()
{
    static QHash<QPair<qint64, quint64>, QImage> cache;
    return cache;
}

template <typename F> QImage derived(const QImage& source, Derived op, quint64 arg, F&& make)
{
    auto& cache = derivedCache();
    // The operation sits from bit 40 up, above the argument, whose highest used bit is 32
    // (removeAlpha, over a 24-bit colour), so two operations never produce the same number for one
    // source.
    const QPair<qint64, quint64> key(source.cacheKey(), (quint64(op) << 40) | arg);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // At the limit the whole cache is dropped. Pictures already handed out stay valid, because
    // QImage copies share their data by reference count.
    if (cache.size() >= kMaxDerived)
        cache.clear();
    const QImage made = make();
    cache.insert(key, made);
    return made;
}

// Changes a picture in place when nobody else holds it (it is not asked for again); a shared
// one is replaced by the shared result of the same change.
template <typename F> void changeShared(QImage& b, Derived op, quint64 arg, F&& change)
{
    if (b.isDetached()) {
        change(b);
        return;
    }
    // The copy made here still shares its pixels with b until change writes to it, so the source
    // picture stays intact for its other holders; b is replaced only once derived returns.
    b = derived(b, op, arg, [&b, &change] {
        QImage made = b;
        change(made);
        return made;
    });
}

// Decoded image files, by path, time and size of the file: read again only when it changed.
struct FileKey {
    QDateTime changed;
    qint64 size = -1;
    QImage picture;
};
constexpr int kMaxDecodedFiles = 64;

QHash<QString, FileKey>& decodedFiles()
{
    static QHash<QString, FileKey> cache;
    return cache;
}

QImage decodeFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QImage();
    auto& cache = decodedFiles();
    const QDateTime changed = fi.lastModified();
    const qint64 size = fi.size();
    if (const auto it = cache.constFind(path);
        it != cache.constEnd() && it->changed == changed && it->size == size)
        return it->picture;
    // The limit is met by emptying the cache, which costs only a new decode of the files still in
    // use.
    if (cache.size() >= kMaxDecodedFiles)
        cache.clear();
    const std::optional<QByteArray> bytes = TLocalImages::readImageFile(path);
    const QImage img = bytes ? QImage::fromData(*bytes) : QImage();
    // A file that could not be read or decoded is stored too, as a null picture, so it is not read
    // and logged again on every request until its time or size changes.
    cache.insert(path, FileKey {changed, size, img});
    return img;
}

} // namespace

void TImageInfo::SaveToWriter(TValueWriter& w) const
{
    w.WriteInteger(identifier);
    w.WriteString(localName);
    w.WriteInteger(profile);
    // The -2 announces that a version and an address follow. LoadFromReader tests for it, so both
    // methods must keep the same field order.
    w.WriteInteger(-2);
    w.WriteInteger(version);
    w.WriteString(LoadURL);
    w.WriteBoolean(loaded);
    w.WriteInteger(itype);
}

void TImageInfo::LoadFromReader(TValueReader& r)
{
    identifier = r.ReadInteger();
    localName = r.ReadString();
    profile = r.ReadInteger();
    // The fourth value tells two layouts apart. If it is -2, version and LoadURL come next;
    // otherwise it is itself the version and the record has no address, so a 7 here gives version
    // 7 and an empty LoadURL.
    const qint32 fourth = r.ReadInteger();
    if (fourth == -2) {
        version = r.ReadInteger();
        LoadURL = r.ReadString();
    } else {
        version = fourth;
        LoadURL.clear();
    }
    loaded = r.ReadBoolean();
    itype = r.ReadInteger();
    // The loading mark is not stored, so a picture that failed in one run is asked for again after
    // the next Load.
    loading = false;
}

bool IsFetchableImageURL(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int TLocalImages::accountNr() const
{
    return hooks.accountNr ? hooks.accountNr() : 0;
}

QString TLocalImages::indexFile(int account)
{
    return AppDataFolder() + QStringLiteral("ImageInfo.%1.dat").arg(account);
}

QString TLocalImages::imageFolder(int account) const
{
    return AppDataFolder() + QStringLiteral("LImages/a%1").arg(account);
}

QString TLocalImages::imageFile(const TImageInfo& item) const
{
    return imageFolder(accountNr()) + QStringLiteral("/p%1i%2.dat").arg(item.profile).arg(item.identifier);
}

QByteArray TLocalImages::SaveToBytes() const
{
    QByteArray out;
    TValueWriter w(out);
    w.WriteListBegin();
    for (const auto& i : info)
        i->SaveToWriter(w);
    w.WriteListEnd();
    return out;
}

// Appends to info without clearing it, which Load does first. When the record limit throws, the
// records read before it stay in info.
void TLocalImages::LoadFromBytes(const QByteArray& values)
{
    TValueReader r(values);
    r.ReadListBegin();
    while (!r.EndOfList()) {
        if (info.size() >= kMaxImageRecords)
            throw ZarvoReadError("Invalid image index: too many records");
        auto item = std::make_unique<TImageInfo>();
        item->LoadFromReader(r);
        info.push_back(std::move(item));
    }
    r.ReadListEnd();
}

void TLocalImages::Load()
{
    info.clear();
    m_addressDownloads = 0;
    QString error;
    if (!LoadTypedValueFile(
            indexFile(accountNr()), &error, [this](const QByteArray& v) { LoadFromBytes(v); }))
        Log(QStringLiteral("Image index: ") + error);
}

void TLocalImages::Save()
{
    if (!WriteTypedValueFile(indexFile(accountNr()), SaveToBytes()))
        Log(QStringLiteral("Image index: could not write ") + indexFile(accountNr()));
}

void TLocalImages::ClearImagesOfAccount(int account)
{
    QFile::remove(indexFile(account));
}

void TLocalImages::switchAccountImages(int a, int b)
{
    const QString temp = AppDataFolder() + QStringLiteral("ImageInfo.dxt");
    // The swap goes through a temporary name, and the order matters because moveIfFree refuses a
    // taken target: a must be vacated before b can move there. If a has no index, the first and
    // last moves do nothing and b's index simply becomes a's. The folders follow the same three
    // steps.
    moveIfFree(indexFile(a), temp);
    moveIfFree(indexFile(b), indexFile(a));
    moveIfFree(temp, indexFile(b));
    const QString tempFolder = AppDataFolder() + QStringLiteral("LImages/axt");
    moveIfFree(imageFolder(a), tempFolder);
    moveIfFree(imageFolder(b), imageFolder(a));
    moveIfFree(tempFolder, imageFolder(b));
    // The cache is keyed by path, and the same paths now belong to the other account's pictures.
    // The records in info are not swapped.
    decodedFiles().clear();
}

TImageInfo* TLocalImages::findImageInfo(int identifier) const
{
    // The search runs from the back, so of several records with one identifier the last added is
    // returned. The pointer belongs to info and ends with the record's removal.
    for (auto it = info.rbegin(); it != info.rend(); ++it)
        if ((*it)->identifier == identifier)
            return it->get();
    return nullptr;
}

void TLocalImages::processImageArray(std::vector<std::unique_ptr<TImageInfo>> images)
{
    const int profile = hooks.accountProfile ? hooks.accountProfile() : 0;
    m_addressDownloads = 0;
    // Records to drop are collected first, because removeImage erases from info and would
    // invalidate the loop over it. A record goes when its profile is not the account's, or when
    // the new list has its identifier with another version or itype.
    std::vector<TImageInfo*> doomed;
    for (const auto& e : info) {
        bool drop = e->profile != profile;
        for (const auto& n : images)
            if (n->identifier == e->identifier && (n->version != e->version || n->itype != e->itype))
                drop = true;
        if (drop)
            doomed.push_back(e.get());
    }
    for (TImageInfo* d : doomed)
        removeImage(d);
    for (auto& n : images) {
        // A record that survived keeps its loaded state and file and is not fetched again. Of new
        // entries sharing an identifier, the first one is taken.
        if (!n || findImageInfo(n->identifier))
            continue;
        auto e = std::make_unique<TImageInfo>();
        e->identifier = n->identifier;
        e->localName = n->localName;
        e->profile = n->profile;
        e->version = n->version;
        e->itype = n->itype;
        e->LoadURL = n->LoadURL;
        info.push_back(std::move(e));
    }
    Save();
    tryLoadNextImage();
}

void TLocalImages::removeImage(TImageInfo* item)
{
    if (!item)
        return;
    if (item->loaded)
        QFile::remove(imageFile(*item));
    // The path is worked out from the item, so this must come before the erase below, which frees
    // it; the caller's pointer is dangling afterwards.
    decodedFiles().remove(imageFile(*item));
    std::erase_if(info, [item](const auto& p) { return p.get() == item; });
}

void TLocalImages::tryLoadNextImage()
{
    if (!hooks.getLocalImage)
        return;
    // A download that completes inside the hook asks for the next one; that runs here in a loop
    // rather than ever deeper on the stack.
    if (m_inTry) {
        m_tryAgain = true;
        return;
    }
    m_inTry = true;
    do {
        m_tryAgain = false;
        for (size_t i = 0; i < info.size(); ++i) {
            TImageInfo* item = info[i].get();
            if (item->loaded || item->loading)
                continue;
            // Marked before the checks below, so a refused address or one over the limit is passed
            // over by later searches instead of being tested and logged again.
            item->loading = true;
            if (!item->LoadURL.isEmpty() && !IsFetchableImageURL(item->LoadURL)) {
                Log(QStringLiteral("Image %1: address refused").arg(item->identifier));
                continue;
            }
            if (!item->LoadURL.isEmpty() && m_addressDownloads >= kMaxAddressDownloads) {
                // The counter moves one past the limit on the first refusal, so the message is
                // logged once; later refusals find it greater. Load and processImageArray set it
                // back to zero.
                if (m_addressDownloads++ == kMaxAddressDownloads)
                    Log(QStringLiteral("Images: %1 downloads from the configuration's addresses started; "
                                       "the others are not fetched")
                            .arg(kMaxAddressDownloads));
                continue;
            }
            if (!item->LoadURL.isEmpty())
                ++m_addressDownloads;
            // The hook may call back into this object and change info, so neither item nor the
            // index is used after it. Leaving the loop here means one request per pass; the next
            // comes from parseData.
            hooks.getLocalImage(item);
            break;
        }
    } while (m_tryAgain);
    m_inTry = false;
}

void TLocalImages::parseData(int identifier, const QByteArray& bytes)
{
    // An unknown identifier, for instance a reply to a record removed meanwhile, stores nothing,
    // but the save and the next request below still happen, so the chain of downloads goes on.
    if (TImageInfo* item = findImageInfo(identifier)) {
        if (parseDataToBitmap(bytes).isNull()) {
            // Left marked as loading, like a failed download: not asked for again in this run.
            Log(QStringLiteral("Image %1: the reply is no picture").arg(identifier));
        } else {
            QDir().mkpath(imageFolder(accountNr()));
            // Dropped explicitly, since a rewritten file could have the same time and size as the
            // cached one and would then pass for unchanged.
            decodedFiles().remove(imageFile(*item));
            // If writing fails, the record stays marked as loading and is not requested again
            // until the index is loaded anew.
            if (WriteFileAtomic(imageFile(*item), bytes)) {
                item->loaded = true;
                item->loading = false;
            }
        }
    }
    Save();
    tryLoadNextImage();
}

QImage TLocalImages::getImage(int identifier, int kind) const
{
    if (hooks.demoMode && hooks.demoMode()) {
        const QString name = demoPictureName(identifier);
        return name.isEmpty() ? QImage() : getResourceImage(name);
    }
    const TImageInfo* item = findImageInfo(identifier);
    // The caller's kind must match the record's itype, so an identifier used for the wrong purpose
    // gives a null picture.
    if (!item || item->itype != kind)
        return QImage();
    return decodeFile(imageFile(*item));
}

QImage TLocalImages::getIcon(int number, int identifier, bool invert) const
{
    QImage b;
    // Numbers 1 to 998 name the program's own icons; 999 takes the configuration's picture given
    // by identifier, of kind 1, and squares it. Anything else leaves a null picture, which
    // invertBitmap ignores.
    if (number >= 1 && number <= 998)
        b = getResourceImage(iconName(number));
    else if (number == 999 && identifier > 0)
        b = scaleBitmap(getImage(identifier, 1));
    if (invert)
        invertBitmap(b);
    return b;
}

QString TLocalImages::iconName(int number)
{
    // Padded to three digits: 7 gives "IM007".
    return QStringLiteral("IM%1").arg(number, 3, 10, QLatin1Char('0'));
}

namespace {

// The picture files beside the program, by lower-case name: configurations and code name
// pictures without regard to case, as built-in resources are named. Only plain file names are
// looked up, so a name from a configuration never reaches outside the folder.
QString pictureFilePath(const QString& file)
{
    static QHash<QString, QString> byName;
    static QDateTime listedAt;
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return QString();
    const QDir dir(ExeFolder() + QStringLiteral("Images"));
    // A name spelled as its file is, the usual case, needs no listing of the folder's thousand
    // pictures.
    const QString exact = dir.filePath(file);
    if (QFileInfo(exact).isFile())
        return exact;
    // Listed again only when the folder changed.
    const QDateTime changed = QFileInfo(dir.path()).lastModified();
    if (changed != listedAt || byName.isEmpty()) {
        listedAt = changed;
        byName.clear();
        // Where two files differ only in case, the one listed later takes the entry; the exact
        // test above still finds either by its own spelling.
        for (const QString& entry : dir.entryList(QDir::Files))
            byName.insert(entry.toLower(), dir.filePath(entry));
    }
    return byName.value(file.toLower());
}

} // namespace

QImage TLocalImages::getResourceImage(const QString& name)
{
    auto& cache = resourceCache();
    const QString key = name.toLower();
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage img;
    // A built-in resource wins over a file of the same name. The file is tried only when no
    // resource exists, not when one fails to decode.
    if (const std::optional<QByteArray> data = BuiltinResource(name)) {
        img = QImage::fromData(*data);
    } else {
        QString file = name;
        // A name containing a dot is taken as complete, so "a.jpg" stays as it is and "a" becomes
        // "a.png".
        if (!file.contains(QLatin1Char('.')))
            file += QStringLiteral(".png");
        const QString path = pictureFilePath(file);
        if (path.isEmpty())
            return QImage();
        QImageReader reader(path);
        img = reader.read();
        if (img.isNull())
            Log(QStringLiteral("Picture %1: %2").arg(path, reader.errorString()));
    }
    // Failures are not cached, so a picture added to the folder later is found on the next
    // request.
    if (!img.isNull())
        cache.insert(key, img);
    return img;
}

QImage TLocalImages::imageNamedOfColor(const QString& name, TAlphaColor color)
{
    QImage b = getResourceImage(name);
    // Colour 0 means unchanged; opaque black is 0xFF000000 and does recolour.
    if (color != 0)
        colorBitmap(b, color);
    return b;
}

QImage TLocalImages::parseDataToBitmap(const QByteArray& data, const QString& contentType)
{
    Q_UNUSED(contentType);
    if (data.isEmpty())
        return QImage();
    return QImage::fromData(data);
}

QImage TLocalImages::copyBitmap(const QImage& b)
{
    return b.copy();
}

QImage TLocalImages::scaleBitmap(const QImage& b)
{
    if (b.isNull())
        return QImage();
    auto make = [&b] {
        // The longer side, at most 100, becomes both width and height, and the picture is
        // stretched to fit: 300 x 200 gives 100 x 100, 40 x 20 gives 40 x 40.
        const int side = std::min(std::max(b.width(), b.height()), 100);
        return toArgb(b).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    return b.isDetached() ? make() : derived(b, Derived::Square, 0, make);
}

void TLocalImages::invertBitmap(QImage& b)
{
    if (b.isNull())
        return;
    changeShared(b, Derived::Invert, 0, [](QImage& img) {
        img = toArgb(img);
        // InvertRgb leaves alpha alone, so transparent parts stay transparent.
        img.invertPixels(QImage::InvertRgb);
    });
}

void TLocalImages::colorBitmap(QImage& b, TAlphaColor color)
{
    colorBitmapEx(b, color, false);
}

void TLocalImages::colorBitmapEx(QImage& b, TAlphaColor color, bool removeAlpha)
{
    if (b.isNull())
        return;
    // The colour's own alpha byte is dropped; each pixel takes the new colour but keeps its own
    // alpha, so only the shape of the picture remains.
    const QRgb rgb = color & 0x00FFFFFFu;
    changeShared(b, Derived::Colour, (quint64(removeAlpha) << 32) | rgb, [rgb, removeAlpha](QImage& img) {
        img = toArgb(img);
        const int w = img.width();
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                quint32 a = qAlpha(line[x]);
                // With removeAlpha each pixel becomes fully opaque or fully transparent: alpha 201
                // turns into 255, 200 into 0.
                if (removeAlpha)
                    a = a >= 201 ? 255 : 0;
                line[x] = (a << 24) | rgb;
            }
        }
    });
}

bool TLocalImages::isAnimatedGif(const QString& path)
{
    const std::optional<QByteArray> bytes = readImageFile(path);
    return bytes && isAnimatedGif(*bytes);
}

bool TLocalImages::isAnimatedGif(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The buffer has no file name, so the format is told from the content. A GIF with a single
    // frame does not count as animated.
    return reader.format() == "gif" && reader.imageCount() > 1;
}

std::optional<QByteArray> TLocalImages::readImageFile(const QString& path)
{
    TFileContent f = ReadRegularFile(path, kMaxImageFileBytes);
    if (f.ok())
        return std::move(f.bytes);
    // A missing file is an ordinary case and stays silent; other failures are logged, and both
    // return no bytes.
    if (f.status != TFileRead::Missing)
        Log(QStringLiteral("Picture %1 not read: %2").arg(path, f.error));
    return std::nullopt;
}

QString TLocalImages::demoPictureName(int id)
{
    switch (id) {
    case 100001:
    case 19:
    case 22:
        return QStringLiteral("krullenrechts");
    case 100002:
        return QStringLiteral("darklinnen");
    case 100003:
        return QStringLiteral("tegels");
    case 100004:
        return QStringLiteral("curtains");
    case 16:
    case 20:
        return QStringLiteral("linen4");
    case 18:
    case 21:
        return QStringLiteral("linen6");
    case 400001:
    case 400019:
        return QStringLiteral("demo1_floorplan");
    case 300011:
        return QStringLiteral("demo1_icon_fp");
    case 400007:
        return QStringLiteral("demo1_bedroom");
    case 400009:
    case 400015:
        return QStringLiteral("demo1_kitchen");
    case 400011:
        return QStringLiteral("demo1_living");
    case 400016:
        return QStringLiteral("demo2_officefp");
    default:
        break;
    }
    // The six identifiers map onto linen1 to linen6: 100005 - 100004 = 1. An identifier without a
    // picture gives an empty name, which getImage turns into a null picture.
    if (id >= 100005 && id <= 100010)
        return QStringLiteral("linen%1").arg(id - 100004);
    return QString();
}
