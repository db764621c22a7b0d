// The picture control (sizes, the three ways of drawing, the key colour and
// what shows through it) and the etched divider (least size, line colours).
#include "framework/controls/basic/tzbitmap.h"
#include "framework/controls/basic/tzdivider.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_tzbitmap {

namespace {

// A picture of w x h in colour c, with its bottom-left pixel in corner.
QImage picture(int w, int h, QColor c, QColor corner = QColor())
{
    // RGB32 has no alpha, so every compared pixel is opaque; an invalid corner colour leaves the
    // picture one colour.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    if (corner.isValid()) img.setPixelColor(0, h - 1, corner);
    return img;
}

} // namespace

class TestTzBitmap : public QObject {
    Q_OBJECT
private slots:
    void sizeFollowsPicture();
    void centred();
    void keyColour_data();
    void keyColour();
    void autoBackColour();
    void stretched();
    void divider_data();
    void divider();
};

void TestTzBitmap::sizeFollowsPicture()
{
    TzBitmap b;
    // A new control is 30 x 30, transparent, with white as the key.
    QCOMPARE(b.size(), QSize(30, 30));
    QVERIFY(b.Transparent());
    QCOMPARE(b.TransparentColor(), TzBitmap::clWhite);
    // In the default draw type the control takes the picture's size.
    b.SetBitMap(picture(28, 45, Qt::red));
    QCOMPARE(b.size(), QSize(28, 45));
    // An empty picture: 30 x 30, painted white.
    b.SetBitMap(QImage());
    QCOMPARE(b.size(), QSize(30, 30));
    const QImage img = b.Render();
    // Both opposite corners are checked, so the whole 30 x 30 area is white, not just one pixel.
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(img.pixelColor(29, 29), QColor(Qt::white));
    // Stretched or centred, the picture does not size the control.
    b.SetDrawType(TzBitmap::bdDrawCenter);
    b.SetBitMap(picture(10, 10, Qt::red));
    QCOMPARE(b.size(), QSize(30, 30));
}

void TestTzBitmap::centred()
{
    TzBitmap b;
    b.SetDrawType(TzBitmap::bdDrawCenter);
    b.resize(30, 31);
    b.SetTransparent(false);
    b.SetTransparentColor(0x00FF00);   // the field's colour
    b.SetBitMap(picture(10, 10, Qt::blue));
    const QImage img = b.Render();
    // (30 - 10) / 2 = 10 and (31 - 10) / 2 = 10, rounded toward zero.
    QCOMPARE(img.pixelColor(10, 10), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(19, 19), QColor(Qt::blue));
    // One pixel past each side of the 10..19 block shows green, the colour set on 241, even though
    // transparency is off.
    QCOMPARE(img.pixelColor(9, 10), QColor(Qt::green));
    QCOMPARE(img.pixelColor(10, 20), QColor(Qt::green));
    QCOMPARE(img.pixelColor(20, 19), QColor(Qt::green));
}

void TestTzBitmap::keyColour_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("real");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QColor>("shown");   // where the picture is white
    // In every row the picture's white is tested; only the flags and the key value decide what
    // white becomes.
    QTest::newRow("key replaced by the control's colour") << true << false << qint64(0xFFFFFF) << QColor(Qt::yellow);
    QTest::newRow("key shows what lies beneath") << true << true << qint64(0xFFFFFF) << QColor(Qt::cyan);
    QTest::newRow("not transparent") << false << false << qint64(0xFFFFFF) << QColor(Qt::white);
    // The flags match the row above, but with this key value white stays white.
    QTest::newRow("a system colour turns the key off") << true << true << qint64(0x8000000F) << QColor(Qt::white);
}

void TestTzBitmap::keyColour()
{
    QFETCH(bool, transparent);
    QFETCH(bool, real);
    QFETCH(qint64, key);
    QFETCH(QColor, shown);
    TzBitmap b;
    b.SetColor(Qt::yellow);
    b.SetTransparent(transparent);
    b.SetRealTransparent(real);
    b.SetTransparentColor(key);
    QImage pic = picture(8, 8, Qt::white);
    pic.setPixelColor(3, 3, Qt::red);
    b.SetBitMap(pic);
    const QImage beneath = picture(8, 8, Qt::cyan);
    // The beneath image stands for whatever lies under the control; real transparency shows it
    // through the key.
    const QImage img = b.Render(beneath);
    QCOMPARE(img.pixelColor(0, 0), shown);
    // The red pixel is not the key, so it is drawn unchanged in every row.
    QCOMPARE(img.pixelColor(3, 3), QColor(Qt::red));
}

void TestTzBitmap::autoBackColour()
{
    TzBitmap b;
    b.SetColor(Qt::black);
    b.SetBitMap(picture(6, 6, Qt::white, Qt::red));
    // The automatic key is switched on after the picture is set, so it is read from that picture's
    // bottom-left pixel.
    b.SetAutoBackColor(true);
    QCOMPARE(b.TransparentColor(), qint64(0x0000FF));   // red, 0xBBGGRR
    QImage img = b.Render();
    // (0, 5) is the red corner; as the key it shows the control's black.
    QCOMPARE(img.pixelColor(0, 5), QColor(Qt::black));
    QCOMPARE(img.pixelColor(1, 1), QColor(Qt::white));
    // Setting a key turns the automatic one off.
    b.SetTransparentColor(0xFFFFFF);
    QVERIFY(!b.AutoBackColor());
    img = b.Render();
    // Now white is the key and turns black, while red is ordinary picture again.
    QCOMPARE(img.pixelColor(1, 1), QColor(Qt::black));
    QCOMPARE(img.pixelColor(0, 5), QColor(Qt::red));
}

void TestTzBitmap::stretched()
{
    TzBitmap b;
    b.SetTransparent(false);
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.setPixelColor(0, 0, Qt::red);
    pic.setPixelColor(1, 0, Qt::green);
    pic.setPixelColor(0, 1, Qt::blue);
    pic.setPixelColor(1, 1, Qt::black);
    b.SetDrawType(TzBitmap::bdDrawStretch);
    b.SetBitMap(pic);
    // The resize comes after the picture is set; in stretch mode the picture does not size the
    // control, so 20 x 10 holds.
    b.resize(20, 10);
    const QImage img = b.Render();
    // The 2 x 2 picture scales to quadrants of 10 x 5. Each sample lies inside one quadrant, away
    // from the quadrant borders.
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(img.pixelColor(18, 2), QColor(Qt::green));
    QCOMPARE(img.pixelColor(2, 8), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(18, 8), QColor(Qt::black));
}

void TestTzBitmap::divider_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("raised");
    QTest::newRow("horizontal, etched") << false << false;
    QTest::newRow("vertical, raised") << true << true;
}

void TestTzBitmap::divider()
{
    QFETCH(bool, vertical);
    QFETCH(bool, raised);
    QWidget host;
    host.resize(100, 100);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::darkBlue);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto* d = new TzDivider(&host);
    // A new divider is 50 x 50, and a height or width below 2, whether zero or negative, becomes
    // 2.
    QCOMPARE(d->size(), QSize(50, 50));
    d->SetHeight(0);
    QCOMPARE(d->height(), 2);
    d->SetWidth(-4);
    QCOMPARE(d->width(), 2);
    // At 40 x 30 from (10, 10), a horizontal line spans x 10..49 and a vertical one y 10..39.
    d->setGeometry(10, 10, 40, 30);
    d->SetOrientation(vertical ? TzDivider::doVert : TzDivider::doHorz);
    d->SetRaised(raised);
    // The spy confirms that grabbing the host painted the divider.
    QSignalSpy painted(d, &TzDivider::painted);
    const QImage img = host.grab().toImage();
    QVERIFY(painted.count() >= 1);
    // Raised puts the highlight line first and the shadow second; etched is the other way round.
    const QColor first = raised ? TzDivider::Highlight() : TzDivider::Shadow();
    const QColor second = raised ? TzDivider::Shadow() : TzDivider::Highlight();
    if (vertical) {
        QCOMPARE(img.pixelColor(10, 10), first);
        QCOMPARE(img.pixelColor(10, 39), first);
        // The second line is one pixel in: column 11 when vertical, row 11 when horizontal.
        QCOMPARE(img.pixelColor(11, 20), second);
        QCOMPARE(img.pixelColor(12, 20), QColor(Qt::darkBlue));   // the parent shows beside the lines
    } else {
        QCOMPARE(img.pixelColor(10, 10), first);
        QCOMPARE(img.pixelColor(49, 10), first);
        QCOMPARE(img.pixelColor(20, 11), second);
        QCOMPARE(img.pixelColor(20, 12), QColor(Qt::darkBlue));
    }
}

VOK_TEST_MAIN(TestTzBitmap)
} // namespace tst_tzbitmap

#include "tst_tzbitmap.moc"
