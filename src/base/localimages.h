#pragma once
// The image cache: per account an index of the configuration's images and the downloaded files,
// downloads one at a time through the controller object, the program's own pictures and the
// recolouring helpers of the cells.
#include "base/types.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TValueReader;
class TValueWriter;

class TImageInfo {
public:
    qint32 identifier = 0;
    QString localName;
    qint32 profile = 0;
    qint32 version = 0;
    bool loaded = false;
    // Kind of image; a lookup succeeds only with the kind it was stored as (1: icon picture).
    qint32 itype = 0;
    bool loading = false; // not stored
    // Direct download address; empty: through the controller.
    QString LoadURL;

    void SaveToWriter(TValueWriter& w) const;
    // Reads the current record (with the -2 marker) or the earlier one; throws ZarvoReadError.
    void LoadFromReader(TValueReader& r);
};

// What the cache needs of the controller object; bound by it.
struct TLocalImagesHooks {
    std::function<int()> accountNr;
    // The profile the current account has chosen.
    std::function<int()> accountProfile;
    std::function<bool()> demoMode;
    // Starts the download of one image (TMivo.getLocalImage); the controller answers with
    // parseData, or with tryLoadNextImage when the download failed.
    std::function<void(TImageInfo* item)> getLocalImage;
};

// Only http and https addresses with a host are fetched.
bool IsFetchableImageURL(const QString& url);

class TLocalImages {
public:
    TLocalImages() = default;
    TLocalImages(const TLocalImages&) = delete;
    TLocalImages& operator=(const TLocalImages&) = delete;

    TLocalImagesHooks hooks;
    std::vector<std::unique_ptr<TImageInfo>> info;

    // Downloads from addresses a configuration names (not through the controller) that one
    // configuration may start; the rest is not fetched.
    static constexpr int kMaxAddressDownloads = 200;

    int accountNr() const;
    static QString indexFile(int account);
    QString imageFolder(int account) const;
    QString imageFile(const TImageInfo& item) const;

    // Index and downloads.
    void Load();
    void Save();
    // Removes the stored index of an account's images (the account's user changed).
    static void ClearImagesOfAccount(int account);
    void switchAccountImages(int a, int b);
    TImageInfo* findImageInfo(int identifier) const;
    void processImageArray(std::vector<std::unique_ptr<TImageInfo>> images);
    void removeImage(TImageInfo* item);
    void tryLoadNextImage();
    // Stores a finished download; bytes that are no decodable picture are not stored.
    void parseData(int identifier, const QByteArray& bytes);

    QByteArray SaveToBytes() const;
    // Appends the records read; those read before an error stay. Throws ZarvoReadError.
    void LoadFromBytes(const QByteArray& values);

    // Pictures; every result may be null.
    QImage getImage(int identifier, int kind) const;
    QImage getIcon(int number, int identifier, bool invert) const;
    static QImage getResourceImage(const QString& name);
    static QImage imageNamedOfColor(const QString& name, TAlphaColor color);
    static QImage parseDataToBitmap(const QByteArray& data, const QString& contentType = QString());
    static QImage copyBitmap(const QImage& b);
    static QImage scaleBitmap(const QImage& b);
    static void invertBitmap(QImage& b);
    static void colorBitmap(QImage& b, TAlphaColor color);
    static void colorBitmapEx(QImage& b, TAlphaColor color, bool removeAlpha);
    static bool isAnimatedGif(const QString& path);
    static bool isAnimatedGif(const QByteArray& bytes);
    // The bytes of a stored picture: a regular file of at most kMaxImageFileBytes (a download
    // is never larger); nullopt for anything else.
    static constexpr qint64 kMaxImageFileBytes = 64 * 1024 * 1024;
    static std::optional<QByteArray> readImageFile(const QString& path);
    // The fixed picture of an image id in demo mode; empty for none.
    static QString demoPictureName(int identifier);
    // "IM" and the icon number as three digits.
    static QString iconName(int number);

private:
    bool m_inTry = false;
    bool m_tryAgain = false;
    // Since the index of this configuration was read or merged.
    int m_addressDownloads = 0;
};
