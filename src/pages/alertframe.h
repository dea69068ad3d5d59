#pragma once
// The alert overlay: dims the page interface and shows an alert's message in a box with an OK
// button, optionally with a camera snapshot that arrives later.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TzTimer;
class TzarvoLanguages;

// Where the parts of the overlay go, for an overlay of width w and height h.
struct TAlertGeometry {
    QRect box; // in the overlay
    QRect okButton; // in the box
    QRect label; // in the box
    QRect image; // in the box
};
TAlertGeometry AlertFrameGeometry(int w, int h, bool withImage, const QString& message);

class TzarvoAlertFrame : public QWidget {
    Q_OBJECT
public:
    // words: what its button reads in.
    TzarvoAlertFrame(const TzarvoLanguages& words, QWidget* parent);
    ~TzarvoAlertFrame() override;

    // The message alone.
    void ShowMessage(const QString& Messi);
    // The message with an empty picture area and the loading spinner.
    void ShowMessageWI(const QString& Messi);
    // Stops the spinner and shows b scaled to fit the picture area.
    void setImage(const QImage& b);
    void OKClick();

    bool hasimage = false;
    QString Mess;

    // For tests: the parts as built.
    QWidget* box() const { return m_box; }
    QLabel* messageLabel() const { return m_label; }
    QLabel* imageLabel() const { return m_image; }
    QPushButton* okButton() const { return m_ok; }
    bool spinnerRunning() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void doResize();
    void showImageArea(bool on);
    void nextSpinnerFrame();
    void showPicture();

    QWidget* m_box = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_image = nullptr;
    QPushButton* m_ok = nullptr;
    TzTimer* m_spin = nullptr;
    QImage m_spinFrames;
    int m_spinFrame = 0;
    QImage m_picture;
};
