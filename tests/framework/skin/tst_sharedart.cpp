// Windows that show the same picture share one: a picture made again with
// the same pixels gives the pixmap made the first time, dialog pictures are
// drawn once, and every dialog of a kind shows the one pixmap. A picture with
// other pixels, or a copy drawn on, is a picture of its own.
#include <QLabel>
#include <QTest>
#include "common/vokqtest.h"

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"

#include <memory>

namespace tst_sharedart {

namespace {

qint64 formImageKey(QWidget* window)
{
    auto* image = window->findChild<QLabel*>(QStringLiteral("FormImage"));
    return image ? image->pixmap().cacheKey() : 0;
}

} // namespace

class TstSharedArt : public QObject {
    Q_OBJECT
private slots:
    void samePixelsOnePixmap();
    void dialogPictureDrawnOnce();
    void dialogsOfAKindShareTheirPicture_data();
    void dialogsOfAKindShareTheirPicture();
};

void TstSharedArt::samePixelsOnePixmap()
{
    const QImage first = SkinArt::FormBackground(QSize(120, 80));
    const QImage again = SkinArt::FormBackground(QSize(120, 80));
    QVERIFY(first.cacheKey() != again.cacheKey());   // two drawings ...
    const QPixmap shown = SkinArt::SharedPixmap(first);
    QCOMPARE(SkinArt::SharedPixmap(again).cacheKey(), shown.cacheKey());   // ... one pixmap

    QImage other = again.copy();
    SkinArt::DrawInset(other, QRect(10, 30, 40, 20));
    const QPixmap otherShown = SkinArt::SharedPixmap(other);
    QVERIFY(otherShown.cacheKey() != shown.cacheKey());
    QCOMPARE(otherShown.toImage(), other);
    QCOMPARE(shown.toImage(), first);

    QVERIFY(SkinArt::SharedPixmap(QImage()).isNull());
}

void TstSharedArt::dialogPictureDrawnOnce()
{
    const QImage first = SkinArt::DialogPicture({200, 120}, {{10, 30, 180, 60}}, {{160, 8, 30, 20}});
    QImage second = SkinArt::DialogPicture({200, 120}, {{10, 30, 180, 60}}, {{160, 8, 30, 20}});
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QVERIFY(SkinArt::DialogPicture({200, 120}, {{10, 30, 180, 61}}).cacheKey() != first.cacheKey());

    // Drawing on the picture one got draws on a copy of one's own.
    SkinArt::DrawGroove(second, 100, 10, 190);
    QVERIFY(second != first);
    QCOMPARE(SkinArt::DialogPicture({200, 120}, {{10, 30, 180, 60}}, {{160, 8, 30, 20}}), first);
}

void TstSharedArt::dialogsOfAKindShareTheirPicture_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("debug window") << 0;
    QTest::newRow("message box") << 1;
    QTest::newRow("serial settings") << 2;
}

void TstSharedArt::dialogsOfAKindShareTheirPicture()
{
    QFETCH(int, kind);
    const auto make = [kind]() -> std::unique_ptr<QWidget> {
        switch (kind) {
        case 0: return std::make_unique<TDebugFrm>();
        case 1: return std::make_unique<TMessageFrm>();
        default: return std::make_unique<TCommSettingsDlg>();
        }
    };
    const std::unique_ptr<QWidget> first = make();
    const std::unique_ptr<QWidget> second = make();
    QVERIFY(formImageKey(first.get()) != 0);
    QCOMPARE(formImageKey(second.get()), formImageKey(first.get()));
}

VOK_TEST_MAIN(TstSharedArt)
} // namespace tst_sharedart

#include "tst_sharedart.moc"
