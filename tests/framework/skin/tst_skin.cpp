// The skinned look: pixel snapshot, window regions and their stored form,
// skinned form and title bar, big label, the skinned push button's click
// rules and dialog keys.
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/ownerform.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcfancyform.h"
#include "framework/controls/skin/zcrgn.h"
#include "framework/controls/skin/zfastbmp.h"
#include "framework/controls/skin/ztitlebar.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"
#include <QTimer>
#include <QtEndian>

#include <limits>

namespace tst_skin {

namespace {

// A picture from rows of letters: K key (fuchsia), R red, G lime, B blue,
// W white, any other letter black.
QImage Picture(const QStringList& rows)
{
    // The picture's width comes from the first row and its height from the number of rows, so
    // there must be at least one row and every row should be as long as the first.
    QImage img(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            // Any letter not listed below stays black, which is an opaque, non-key pixel under
            // both keys used in these tests.
            QRgb c = qRgb(0, 0, 0);
            switch (rows[y][x].toLatin1()) {
            case 'K': c = qRgb(255, 0, 255); break;
            case 'R': c = qRgb(255, 0, 0); break;
            case 'G': c = qRgb(0, 255, 0); break;
            case 'B': c = qRgb(0, 0, 255); break;
            case 'W': c = qRgb(255, 255, 255); break;
            default: break;
            }
            img.setPixel(x, y, c);
        }
    return img;
}

// Rectangles as left, top, right, bottom (right and bottom exclusive).
using Ltrb = QVector<QVector<int>>;

// Converts exclusive right and bottom edges to sizes, so {2, 0, 3, 1} becomes QRect(2, 0, 1, 1): a
// single pixel at (2, 0).
QVector<QRect> FromLtrb(const Ltrb& list)
{
    QVector<QRect> out;
    for (const auto& r : list)
        out.append(QRect(r[0], r[1], r[2] - r[0], r[3] - r[1]));
    return out;
}

// Writes each value as four little-endian bytes, so Le32({ 64 }) is 4 bytes long. The tests use it
// to build stored region bytes by hand.
QByteArray Le32(const QVector<qint32>& values)
{
    QByteArray out;
    for (qint32 v : values) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    }
    return out;
}

// Waits until the window is really active, because the focus, key and drag checks below depend on
// the active window receiving input.
void ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

// Each slot is run by QtTest, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void fastBmpLayout();

    // These slots cover TzcRgn: building it from a picture, its raw block, its stored form with a
    // count prefix, copying, and files.
    void regionFromBitmap_data();
    void regionFromBitmap();
    void regionBlockBytes();
    void storedFormRoundTrip_data();
    void storedFormRoundTrip();
    void storedFormErrors();
    void extremeCoordinates_data();
    void extremeCoordinates();
    void regionFileRoundTrip();
    void assignCopiesAndEmpties();

    // These slots cover finding the owning form and giving a window the outline of a picture.
    void ownerForm();
    void fancyFormTakesPictureShape();
    void fancyFormEdgeCases();

    void titleBarDragsBySurface_data();
    void titleBarDragsBySurface();

    void bigLabelSizing();

    // These slots cover the push button: which inputs click it, dialog Enter and Esc handling, the
    // modal result, and how it switches looks.
    void fancyButtonClicks_data();
    void fancyButtonClicks();
    void fancyButtonDragOutAndBack();
    void fancyButtonDialogKeys_data();
    void fancyButtonDialogKeys();
    void fancyButtonModalResultBeforeClick();
    void fancyButtonLooksAndOutline();

    void skinnedWindow();
};

// TzFastBmp stores 3 bytes per pixel in blue, green, red order. A 5-pixel row needs 15 bytes and
// is padded to 16.
void TestSkin::fastBmpLayout()
{
    // 5 x 2: rows of 16 bytes; (4, 1) is bytes 12..14 of the second row.
    QImage img(5, 2, QImage::Format_RGB32);
    // Every pixel starts black, so only the three pixels set below differ from zero.
    img.fill(qRgb(0, 0, 0));
    img.setPixel(4, 1, qRgb(0x11, 0x22, 0x33));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(255, 0, 255));
    // The fast bitmap is made once from the finished image, so all three coloured pixels must be
    // set before this line.
    const TzFastBmp fb(img);
    QCOMPARE(fb.Width(), 5);
    QCOMPARE(fb.Height(), 2);
    QCOMPARE(fb.RowBytes(), 16);
    // Rows[1] - Rows[0] is the row stride. It must equal RowBytes(), which shows that rows sit
    // back to back with their padding included.
    QCOMPARE(int(fb.Rows[1] - fb.Rows[0]), 16);
    // Pixel (4, 1) starts at byte 4 × 3 = 12, so bytes 12, 13 and 14 hold blue 0x33, green 0x22
    // and red 0x11.
    QCOMPARE(int(fb.Row(1)[12]), 0x33); // blue first
    QCOMPARE(int(fb.Row(1)[13]), 0x22);
    QCOMPARE(int(fb.Row(1)[14]), 0x11);
    // PixelAt packs red into the low byte, so red 0x11, green 0x22 and blue 0x33 read back as
    // 0x332211.
    QCOMPARE(fb.PixelAt(4, 1), 0x332211);
    QCOMPARE(fb.PixelAt(0, 0), 0x0000FF);  // pure red
    QCOMPARE(fb.PixelAt(1, 0), 0xFF00FF);  // fuchsia
    // Positions outside the picture on either axis give -1, and so does any position in a null
    // image. This keeps -1 apart from every real colour.
    QCOMPARE(fb.PixelAt(-1, 0), -1);
    QCOMPARE(fb.PixelAt(5, 0), -1);
    QCOMPARE(fb.PixelAt(0, 2), -1);
    QCOMPARE(TzFastBmp(QImage()).PixelAt(0, 0), -1);
}

void TestSkin::regionFromBitmap_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<uint>("key");
    QTest::addColumn<Ltrb>("rects");

    // Row 0 "KKR" is opaque only at x = 2, giving {2, 0, 3, 1}. Row 1 "RRK" is opaque at x = 0..1,
    // giving {0, 1, 2, 2}. The spans differ, so the rows stay separate.
    QTest::newRow("two runs") << QStringList { "KKR", "RRK" } << 0xFF00FFu << Ltrb { { 2, 0, 3, 1 }, { 0, 1, 2, 2 } };
    QTest::newRow("all key") << QStringList { "KKK", "KKK" } << 0xFF00FFu << Ltrb {};
    // Red, blue and white are all simply "not key". The three rows have the same span 0..4, so
    // they merge into one rectangle three rows tall.
    QTest::newRow("opaque block merges to one band")
        << QStringList { "RRRR", "BBBB", "WWWW" } << 0xFF00FFu << Ltrb { { 0, 0, 4, 3 } };
    // The key pixel splits the middle row into two rectangles. Its spans differ from the full rows
    // above and below, so nothing merges across rows.
    QTest::newRow("hole in the middle")
        << QStringList { "RRRRR", "RRKRR", "RRRRR" } << 0xFF00FFu
        << Ltrb { { 0, 0, 5, 1 }, { 0, 1, 2, 2 }, { 3, 1, 5, 2 }, { 0, 2, 5, 3 } };
    // Rows 1 and 2 share the span 0..4 and merge into {0, 1, 4, 3}. The rows with corners keep the
    // narrower span 1..3.
    QTest::newRow("rounded corners")
        << QStringList { "KRRK", "RRRR", "RRRR", "KRRK" } << 0xFF00FFu
        << Ltrb { { 1, 0, 3, 1 }, { 0, 1, 4, 3 }, { 1, 3, 3, 4 } };
    // Rows 0 and 2 have the same span but are not next to each other, because the all-key row
    // between them gives no band. They remain two rectangles.
    QTest::newRow("key rows split bands")
        << QStringList { "RR", "KK", "RR" } << 0xFF00FFu << Ltrb { { 0, 0, 2, 1 }, { 0, 2, 2, 3 } };
    // With lime as the key, the G pixels are cut away and the fuchsia pixel at (1, 0) becomes the
    // only opaque one.
    QTest::newRow("lime key: fuchsia is opaque")
        << QStringList { "GKG", "GGG" } << 0x00FF00u << Ltrb { { 1, 0, 2, 1 } };
}

void TestSkin::regionFromBitmap()
{
    QFETCH(QStringList, rows);
    QFETCH(uint, key);
    QFETCH(Ltrb, rects);

    TzcRgn rgn;
    int changes = 0;
    // Counts notifications, to show that one CreateFromBitmap call reports exactly one change,
    // even when the result is empty.
    rgn.OnChange = [&](TzcRgn*) { ++changes; };
    rgn.CreateFromBitmap(Picture(rows), key);
    const QVector<QRect> expected = FromLtrb(rects);
    QCOMPARE(rgn.Rects(), expected);
    QCOMPARE(rgn.HasRegion(), !expected.isEmpty());
    QCOMPARE(changes, 1);

    QRegion want;
    for (const QRect& r : expected)
        want += r;
    // The region built for the window must cover the same pixels as the union of the expected
    // rectangles.
    QCOMPARE(rgn.CreateRegion(), want);
    // The block's own bytes are exactly what the rectangles make.
    QCOMPARE(rgn.RegionData(), TzcRgn::DataFromBands(expected));
}

void TestSkin::regionBlockBytes()
{
    TzcRgn rgn;
    // The same picture as the "two runs" row, so the rectangles are {2, 0, 3, 1} and {0, 1, 2, 2}.
    rgn.CreateFromBitmap(Picture({ "KKR", "RRK" }), kKeyFuchsia);
    // Header: size 32, type 1, two rectangles of 16 bytes, box (0,0)-(3,2).
    const QByteArray expected = Le32({ 32, 1, 2, 32, 0, 0, 3, 2, 2, 0, 3, 1, 0, 1, 2, 2 });
    // The 32-byte header plus 2 rectangles × 16 bytes gives 64 bytes. The header box (0, 0)-(3, 2)
    // reads back as a QRect 3 wide and 2 high.
    QCOMPARE(rgn.RegionData(), expected);
    QCOMPARE(rgn.ByteCount(), 64);
    QCOMPARE(rgn.BoundingBox(), QRect(0, 0, 3, 2));

    // Stored: the count 64, then the 64 bytes.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QVERIFY(rgn.SaveToStream(buf));
    // The stream holds 4 + 64 = 68 bytes: the byte count comes first, then the block exactly as
    // RegionData returns it.
    QCOMPARE(buf.data(), Le32({ 64 }) + expected);
}

void TestSkin::storedFormRoundTrip_data()
{
    QTest::addColumn<QByteArray>("stored");
    // An empty region is stored as the count 0 alone, with no block after it.
    QTest::newRow("empty") << Le32({ 0 });
    // The count 64 followed by the same block as in regionBlockBytes.
    QTest::newRow("two rectangles") << Le32({ 64, 32, 1, 2, 32, 0, 0, 3, 2, 2, 0, 3, 1, 0, 1, 2, 2 });
    // Bytes written by another program are kept as they are, even when
    // they are not a region we would have made.
    QTest::newRow("foreign bytes") << Le32({ 7 }) + QByteArray("\x01\xFF\x00\x80zzz", 7);
    {
        // A large, irregular region gives a long block, to check that round trips do not rely on
        // small counts.
        TzcRgn big;
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 255));
        // Blue is always 10, so no painted pixel ever matches the fuchsia key. Only the pixels
        // that are left unpainted are cut away.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x * 7 + y * 3) % 11 < 6)
                    img.setPixel(x, y, qRgb(x * 4, y * 6, 10));
        big.CreateFromBitmap(img, kKeyFuchsia);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // The saved bytes themselves become the row's data, so the round trip is checked against
        // what SaveToStream wrote.
        big.SaveToStream(b);
        QTest::newRow("patterned picture") << b.data();
    }
}

void TestSkin::storedFormRoundTrip()
{
    QFETCH(QByteArray, stored);
    QBuffer in(&stored);
    in.open(QIODevice::ReadOnly);
    TzcRgn rgn;
    QVERIFY(rgn.LoadFromStream(in));
    // Loading must use up exactly the stored bytes, neither stopping early nor reading beyond the
    // block its count declares.
    QCOMPARE(in.pos(), qint64(stored.size()));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(rgn.SaveToStream(out));
    // Saving what was loaded must reproduce the input byte for byte, including the foreign block
    // that was never parsed into rectangles.
    QCOMPARE(out.data(), stored);

    // And through a copy.
    TzcRgn copy;
    // Assign copies the raw block, so the copy saves the same bytes as the original.
    copy.Assign(&rgn);
    QBuffer out2;
    out2.open(QIODevice::WriteOnly);
    QVERIFY(copy.SaveToStream(out2));
    QCOMPARE(out2.data(), stored);
}

void TestSkin::storedFormErrors()
{
    TzcRgn rgn;
    rgn.CreateFromBitmap(Picture({ "KKR", "RRK" }), kKeyFuchsia);
    // A snapshot of the block, used to show that every failed load below leaves the region as it
    // was.
    const QByteArray before = rgn.RegionData();

    // Cut short: count says 64, only 10 bytes follow. Nothing changes.
    QByteArray shortData = Le32({ 64 }) + QByteArray(10, 'x');
    QBuffer s1(&shortData);
    s1.open(QIODevice::ReadOnly);
    // The count promises 64 bytes but only 10 arrive, so the load fails before anything is
    // replaced.
    QVERIFY(!rgn.LoadFromStream(s1));
    QCOMPARE(rgn.RegionData(), before);

    // A negative count and a stream without even a count fail the same way.
    QByteArray negative = Le32({ -5 });
    QBuffer s2(&negative);
    s2.open(QIODevice::ReadOnly);
    QVERIFY(!rgn.LoadFromStream(s2));
    QByteArray nothing("\x01\x02", 2);
    QBuffer s3(&nothing);
    s3.open(QIODevice::ReadOnly);
    // Two bytes are too few to hold even the 4-byte count.
    QVERIFY(!rgn.LoadFromStream(s3));
    QCOMPARE(rgn.RegionData(), before);

    // A stored empty region empties a loaded one.
    QByteArray empty = Le32({ 0 });
    QBuffer s4(&empty);
    s4.open(QIODevice::ReadOnly);
    // Unlike the failures above, a count of 0 is a valid stored form and clears the region.
    QVERIFY(rgn.LoadFromStream(s4));
    QVERIFY(!rgn.HasRegion());

    // Malformed blocks give no rectangles rather than reading past the end.
    TzcRgn bad;
    // The header claims 1000 rectangles taking 16000 bytes, but the block is only 32 bytes long.
    // Rects() and CreateRegion() both give empty results instead.
    bad.SetRegionData(Le32({ 32, 1, 1000, 16000, 0, 0, 5, 5 }));
    QVERIFY(bad.Rects().isEmpty());
    QVERIFY(bad.CreateRegion().isEmpty());
}

void TestSkin::extremeCoordinates_data()
{
    // One rectangle (left, top, right, bottom) in the block and in its
    // header's box; what Rects() and BoundingBox() give for it.
    QTest::addColumn<QVector<qint32>>("edges");
    QTest::addColumn<QRect>("rect");
    // The extreme qint32 values, where width = right - left overflows. For example, hi - lo is
    // 2^32 - 1.
    constexpr qint32 lo = std::numeric_limits<qint32>::min();
    constexpr qint32 hi = std::numeric_limits<qint32>::max();
    QTest::newRow("whole range is too wide") << QVector<qint32> { lo, 0, hi, 10 } << QRect();
    QTest::newRow("whole range is too tall") << QVector<qint32> { 0, lo, 10, hi } << QRect();
    // The width 2^30 - (-2^30) = 2^31 is one more than the largest qint32 value.
    QTest::newRow("2^31 wide") << QVector<qint32> { -(1 << 30), 0, 1 << 30, 1 } << QRect();
    // The width here is only 3, but the edges lie beyond 2^24, and any such edge gives an empty
    // result.
    QTest::newRow("at the top end") << QVector<qint32> { hi - 3, hi - 2, hi, hi } << QRect();
    QTest::newRow("at the bottom end") << QVector<qint32> { lo, lo, lo + 3, lo + 2 } << QRect();
    QTest::newRow("reversed") << QVector<qint32> { hi, 0, lo, 5 } << QRect();
    // Larger than any window, but still a rectangle.
    constexpr qint32 far = 1 << 24;
    // The widest accepted rectangle runs from -far to far, so its width and height are 2 × far =
    // 33554432.
    QTest::newRow("largest") << QVector<qint32> { -far, -far, far, far } << QRect(-far, -far, 2 * far, 2 * far);
    QTest::newRow("one beyond") << QVector<qint32> { 0, 0, far + 1, 1 } << QRect();
}

void TestSkin::extremeCoordinates()
{
    QFETCH(QVector<qint32>, edges);
    QFETCH(QRect, rect);
    TzcRgn rgn;
    // The header claims 1 rectangle of 16 bytes. The same edges follow twice: once as the header's
    // box and once as the rectangle.
    rgn.SetRegionData(Le32(QVector<qint32> { 32, 1, 1, 16 } + edges + edges));
    QCOMPARE(rgn.BoundingBox(), rect);
    // An empty expected rect means the whole rectangle is dropped, not clipped.
    QCOMPARE(rgn.Rects(), rect.isEmpty() ? QVector<QRect>() : QVector<QRect> { rect });
    QCOMPARE(rgn.CreateRegion().boundingRect(), rect.isEmpty() ? QRect() : rect);
}

void TestSkin::regionFileRoundTrip()
{
    // The VOK_TEST_TMP environment variable chooses the directory. Without it, the system temp
    // directory is used.
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/shape.rgn");
    TzcRgn rgn;
    rgn.CreateFromBitmap(Picture({ "KRRK", "RRRR", "KRRK" }), kKeyFuchsia);
    QVERIFY(rgn.SaveToFile(file));
    TzcRgn back;
    QVERIFY(back.LoadFromFile(file));
    QCOMPARE(back.RegionData(), rgn.RegionData());
    // Only dir itself was created, so the "missing" subdirectory does not exist. Loading from it
    // fails, and saving into it fails as well.
    QVERIFY(!back.LoadFromFile(dir + QStringLiteral("/missing/none.rgn")));
    QVERIFY(!rgn.SaveToFile(dir + QStringLiteral("/missing/none.rgn")));
}

void TestSkin::assignCopiesAndEmpties()
{
    TzcRgn a;
    a.CreateFromBitmap(Picture({ "RK" }), kKeyFuchsia);
    TzcRgn b;
    int changes = 0;
    b.OnChange = [&](TzcRgn*) { ++changes; };
    // Assign counts as one change. Assign(nullptr) below makes the second.
    b.Assign(&a);
    QCOMPARE(b.RegionData(), a.RegionData());
    a.CreateFromBitmap(Picture({ "RR" }), kKeyFuchsia);
    // Rebuilding a does not affect b, so Assign took its own copy of the bytes.
    QVERIFY(b.RegionData() != a.RegionData()); // a copy, not shared
    b.Assign(nullptr);
    QVERIFY(!b.HasRegion());
    QCOMPARE(changes, 2);
    // SetRegionData does not notify.
    b.SetRegionData(a.RegionData());
    QCOMPARE(changes, 2);
}

void TestSkin::ownerForm()
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* component = new QObject(panel);
    // The owner is found by walking up the parents, through a plain QObject as well, until the
    // form is reached.
    QCOMPARE(GetOwnerForm(component), &form);
    QCOMPARE(GetOwnerForm(panel), &form);

    QObject loose;
    auto* orphan = new QObject(&loose);
    // Without a widget ancestor, FindOwnerForm gives null, while GetOwnerForm throws
    // EComponentError with the message "NoForm".
    QVERIFY(FindOwnerForm(orphan) == nullptr);
    try {
        GetOwnerForm(orphan);
        QFAIL("no exception");
    } catch (const EComponentError& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("NoForm"));
    }
    // The title bar looks up its form when it is constructed, so it throws straight away.
    QVERIFY_THROWS_EXCEPTION(EComponentError, TzTitleBar { orphan });
    // Constructing a fancy form under an orphan does not throw. The lookup happens only when
    // SetShape is called.
    TzcFancyForm shape(orphan);
    QVERIFY_THROWS_EXCEPTION(EComponentError, shape.SetShape(Picture({ "RR" })));
}

void TestSkin::fancyFormTakesPictureShape()
{
    // Opaque pixels on every edge: the window takes exactly the picture's size.
    QWidget form;
    form.resize(300, 200);
    const QImage picture = SkinArt::FormBackground(QSize(120, 80));
    // The shape component is a child of the form and changes its parent window's flags, size and
    // mask.
    auto* shape = new TzcFancyForm(&form);
    shape->SetShape(picture, kKeyFuchsia);
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    // The 300 × 200 size is replaced by the picture's 120 × 80, because the opaque pixels reach
    // every edge.
    QCOMPARE(form.size(), QSize(120, 80));
    QCOMPARE(form.mask(), shape->Region().CreateRegion());
    // Rounded corners are cut away, the middle is kept.
    QVERIFY(!form.mask().contains(QPoint(0, 0)));
    QVERIFY(!form.mask().contains(QPoint(119, 79)));
    QVERIFY(form.mask().contains(QPoint(60, 0)));
    QVERIFY(form.mask().contains(QPoint(60, 40)));
}

void TestSkin::fancyFormEdgeCases()
{
    // A region whose box starts at (5, 5) leaves the window short by 5.
    QWidget form;
    form.resize(50, 40);
    TzcFancyForm shape(&form);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    // The opaque block covers x and y from 5 to 19, so the region's box is (5, 5)-(20, 20).
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 20; ++x)
            img.setPixel(x, y, qRgb(1, 2, 3));
    // No key is passed here, so the default key must be fuchsia for the filled border to count as
    // transparent.
    shape.SetShape(img);
    // The window takes the box's width and height, 20 - 5 = 15, not its right and bottom edges of
    // 20.
    QCOMPARE(form.size(), QSize(15, 15));

    // An empty picture: the window keeps its client rectangle as outline.
    QWidget form2;
    form2.resize(64, 48);
    TzcFancyForm shape2(&form2);
    shape2.SetShape(QImage());
    QVERIFY(!shape2.Region().HasRegion());
    QCOMPARE(form2.size(), QSize(64, 48));
    // With no region, the mask falls back to the form's full client rectangle, 64 × 48.
    QCOMPARE(form2.mask(), QRegion(0, 0, 64, 48));

    // Writing Region copies; writing nothing empties.
    TzcRgn other;
    other.CreateFromBitmap(Picture({ "RRR", "RRR" }), kKeyFuchsia);
    shape2.SetRegion(&other);
    QCOMPARE(shape2.Region().RegionData(), other.RegionData());
    // SetRegion copies the block and resizes the window to the new outline's 3 × 2 box.
    QCOMPARE(form2.size(), QSize(3, 2));
    shape2.SetRegion(nullptr);
    QVERIFY(!shape2.Region().HasRegion());
}

void TestSkin::titleBarDragsBySurface_data()
{
    QTest::addColumn<bool>("allowMove");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<bool>("moves");
    // A drag on the bare form surface moves the window, but only when moving without a title is
    // allowed.
    QTest::newRow("bare surface") << true << false << true;
    QTest::newRow("move not allowed") << false << false << false;
    // A press that lands on a child button belongs to the button, so no drag starts.
    QTest::newRow("press on a button") << true << true << false;
}

void TestSkin::titleBarDragsBySurface()
{
    QFETCH(bool, allowMove);
    QFETCH(bool, onButton);
    QFETCH(bool, moves);

    QWidget form;
    form.setWindowFlag(Qt::FramelessWindowHint);
    form.setGeometry(100, 100, 200, 150);
    // The caption sits away from both the press points used below.
    auto* caption = new QLabel(QStringLiteral("Caption"), &form); // labels do not take presses
    caption->setGeometry(10, 5, 100, 16);
    auto* button = new QPushButton(QStringLiteral("Go"), &form);
    button->setGeometry(120, 100, 60, 30);
    QSignalSpy clicks(button, &QPushButton::clicked);
    // The title bar attaches to the form it is created under. Without a title, a drag must be
    // enabled through SetAllowMoveWhitoutTitle.
    auto* bar = new TzTitleBar(&form);
    bar->SetAllowMoveWhitoutTitle(allowMove);
    QVERIFY(!bar->HasTitleBar());
    ShowActive(&form);

    const QPoint start = form.pos();
    QWidget* target = onButton ? static_cast<QWidget*>(button) : &form;
    // The press point is given in the target's own coordinates: (20, 10) lies inside the 60 × 30
    // button.
    const QPoint at = onButton ? QPoint(20, 10) : QPoint(50, 60);
    const QPoint delta = onButton ? QPoint(10, 5) : QPoint(30, 20);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseMove(target, at + delta);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + delta);
    if (moves)
        QTRY_COMPARE(form.pos(), start + delta);
    else
        QCOMPARE(form.pos(), start);
    // A press on the button is the button's: it clicks, the form stays.
    QCOMPARE(clicks.count(), onButton ? 1 : 0);

    // A snapping hook sees every proposed position and decides.
    if (moves) {
        QList<QPoint> proposed;
        // ProposeMove receives every position a drag would move to and returns the one to use.
        // This hook keeps y and pins x to 0.
        bar->ProposeMove = [&](const QPoint& p) {
            proposed << p;
            return QPoint(0, p.y());
        };
        const QPoint before = form.pos();
        QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(50, 60));
        QTest::mouseMove(&form, QPoint(60, 70));
        QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(60, 70));
        // A drag of (10, 10) proposes exactly one position, before + (10, 10).
        QCOMPARE(proposed, QList<QPoint> { before + QPoint(10, 10) });
        // The window ends where the hook put it, at x 0 with the proposed y.
        QTRY_COMPARE(form.pos(), QPoint(0, before.y() + 10));
    }
}

void TestSkin::bigLabelSizing()
{
    QWidget host;
    auto* label = new TzBigLabel(&host);
    // Even with no text, the label is one font line high.
    label->SetCaption(QString());
    const int oneLine = label->height();
    QVERIFY(oneLine > 0);
    QCOMPARE(oneLine, label->fontMetrics().height());

    // Right aligned: growing keeps the right edge.
    label->SetAlignment(Qt::AlignRight);
    label->SetCaption(QStringLiteral("abc"));
    label->move(200, 10);
    const int right = label->geometry().right();
    // With right alignment, a longer caption grows the label leftward, so geometry().right() stays
    // fixed.
    label->SetCaption(QStringLiteral("a much longer text"));
    QCOMPARE(label->geometry().right(), right);
    QVERIFY(label->width() > label->fontMetrics().horizontalAdvance(QStringLiteral("abc")));

    // Left aligned: the left edge stays.
    label->SetAlignment(Qt::AlignLeft);
    label->move(20, 10);
    label->SetCaption(QStringLiteral("x"));
    QCOMPARE(label->x(), 20);

    // 300 characters: measured with word breaks even without WordWrap.
    label->resize(200, oneLine);
    QString words;
    // "word " is 5 characters long, so 60 repeats fill exactly 300 characters and the truncate
    // call changes nothing.
    while (words.size() < 300)
        words += QStringLiteral("word ");
    words.truncate(300);
    QVERIFY(!label->WordWrap());
    label->SetCaption(words);
    // At 300 characters the label breaks at spaces, even though WordWrap is off, and grows taller
    // than three lines while keeping width within 200.
    QVERIFY(label->height() > oneLine * 3);
    QVERIFY(label->width() <= 200);

    // 200 characters: one line.
    label->SetCaption(words.left(200));
    // The same text cut to 200 characters is measured as a single line again.
    QCOMPARE(label->height(), oneLine);

    QSignalSpy enter(label, &TzBigLabel::mouseEnter);
    // Sending an enter event directly makes the label emit mouseEnter exactly once.
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(label, &e);
    QCOMPARE(enter.count(), 1);
}

// ---- skinned push button ----

namespace {

// Each value names one way of trying to press the button. The _data rows state how many clicks and
// double clicks each should produce.
enum Action { MouseClick, PressReleaseOutside, SpaceClick, MouseHoldWithSpace, EnterFocused,
              AltAccelerator, DoubleClick, RightClick };

} // namespace

void TestSkin::fancyButtonClicks_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");

    QTest::newRow("mouse click") << int(MouseClick) << true << 1 << 0;
    QTest::newRow("release outside") << int(PressReleaseOutside) << true << 0 << 0;
    QTest::newRow("space") << int(SpaceClick) << true << 1 << 0;
    QTest::newRow("space while mouse holds") << int(MouseHoldWithSpace) << true << 1 << 0;
    QTest::newRow("enter on focused button") << int(EnterFocused) << true << 1 << 0;
    QTest::newRow("accelerator") << int(AltAccelerator) << true << 1 << 0;
    // A double click produces one click, from the first press and release, plus one doubleClicked.
    QTest::newRow("double click") << int(DoubleClick) << true << 1 << 1;
    QTest::newRow("right click") << int(RightClick) << true << 0 << 0;
    // A disabled button ignores both the mouse and its accelerator.
    QTest::newRow("disabled mouse") << int(MouseClick) << false << 0 << 0;
    QTest::newRow("disabled accelerator") << int(AltAccelerator) << false << 0 << 0;
}

void TestSkin::fancyButtonClicks()
{
    QFETCH(int, action);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);

    QWidget form;
    form.resize(300, 200);
    // The edit holds focus first, which shows that a mouse press moves focus to the button.
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(10, 10, 100, 22);
    auto* btn = new TzcFancyButton(&form);
    btn->move(50, 60);
    // The '&' makes Alt+S the button's accelerator, which is used in the AltAccelerator case.
    btn->SetCaption(QStringLiteral("&Save"));
    btn->setEnabled(enabled);
    QSignalSpy clickSpy(btn, &SkinButtonBase::clicked);
    QSignalSpy dblSpy(btn, &TzcFancyButton::doubleClicked);
    ShowActive(&form);
    edit->setFocus();
    // This point lies inside the button's default size of 89 × 33.
    const QPoint in(40, 15);

    switch (Action(action)) {
    case MouseClick:
        QTest::mousePress(btn, Qt::LeftButton, {}, in);
        if (enabled) {
            QVERIFY(btn->IsDown());
            QVERIFY(btn->hasFocus());
            QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkDown);
        }
        QTest::mouseRelease(btn, Qt::LeftButton, {}, in);
        break;
    case PressReleaseOutside:
        QTest::mousePress(btn, Qt::LeftButton, {}, in);
        // (150, 100) in the button's coordinates is outside its 89 × 33 area, so the release does
        // not click.
        QTest::mouseMove(btn, QPoint(200, 100));
        QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(200, 100));
        break;
    case SpaceClick:
        btn->setFocus();
        QTest::keyPress(btn, Qt::Key_Space);
        // Space only presses the button down. The click comes when the key is released.
        QVERIFY(btn->IsDown());
        QCOMPARE(clickSpy.count(), 0);
        QTest::keyRelease(btn, Qt::Key_Space);
        break;
    case MouseHoldWithSpace:
        // The space release does not click while the mouse holds the button;
        // the mouse release then clicks once.
        QTest::mousePress(btn, Qt::LeftButton, {}, in);
        QTest::keyPress(btn, Qt::Key_Space);
        QTest::keyRelease(btn, Qt::Key_Space);
        QCOMPARE(clickSpy.count(), 0);
        QTest::mouseRelease(btn, Qt::LeftButton, {}, in);
        break;
    case EnterFocused:
        btn->setFocus();
        QTest::keyClick(btn, Qt::Key_Return);
        break;
    case AltAccelerator:
        // Alt+S is sent to the edit, and the button is reached through its accelerator, not
        // through focus.
        QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
        break;
    case DoubleClick:
        // As widgets see a double click: press, release, double click, release.
        QTest::mouseClick(btn, Qt::LeftButton, {}, in);
        QTest::mouseDClick(btn, Qt::LeftButton, {}, in);
        QVERIFY(!enabled || btn->IsDown());
        QTest::mouseRelease(btn, Qt::LeftButton, {}, in);
        break;
    case RightClick:
        QTest::mouseClick(btn, Qt::RightButton, {}, in);
        break;
    }
    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(dblSpy.count(), doubleClicks);
    // After every action the button must be back up and no longer held by the mouse.
    QVERIFY(!btn->IsDown());
    QVERIFY(!btn->IsMousePressed());
}

void TestSkin::fancyButtonDragOutAndBack()
{
    QWidget form;
    form.resize(300, 200);
    auto* btn = new TzcFancyButton(&form);
    btn->move(20, 20);
    ShowActive(&form);
    QSignalSpy clickSpy(btn, &SkinButtonBase::clicked);
    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(btn->IsDown());
    // Moving outside while the button is held raises it and shows the Focused look. Moving back
    // inside presses it down again.
    QTest::mouseMove(btn, QPoint(150, 10));
    QVERIFY(!btn->IsDown());
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkFocused);
    QTest::mouseMove(btn, QPoint(12, 12));
    QVERIFY(btn->IsDown());
    QTest::mouseMove(btn, QPoint(150, 10));
    // Releasing outside the button after a drag in and out gives no click.
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(clickSpy.count(), 0);
    QVERIFY(!btn->IsDown());
}

void TestSkin::fancyButtonDialogKeys_data()
{
    QTest::addColumn<QString>("focus");   // "edit", "ok", "other", "memo"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked"); // objectName or empty
    QTest::addColumn<int>("result");

    // Enter in the edit clicks the default button, OK, whose modal result 1 becomes the dialog's
    // result.
    QTest::newRow("enter in edit: default") << "edit" << int(Qt::Key_Return) << 0 << "OKBtn" << 1;
    QTest::newRow("keypad enter in edit") << "edit" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "OKBtn" << 1;
    QTest::newRow("esc in edit: cancel") << "edit" << int(Qt::Key_Escape) << 0 << "CancelBtn" << 2;
    // With Shift or Ctrl held, Esc and Enter click nothing and the result stays 0.
    QTest::newRow("shift+esc: nothing") << "edit" << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << "" << 0;
    QTest::newRow("ctrl+enter: nothing") << "edit" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "" << 0;
    // Enter on a focused button clicks that button, not the default one. Its modal result is 0, so
    // the dialog stays open.
    QTest::newRow("enter on another button") << "other" << int(Qt::Key_Return) << 0 << "OtherBtn" << 0;
    // Esc still reaches the Cancel button even while another button has focus.
    QTest::newRow("esc on another button") << "other" << int(Qt::Key_Escape) << 0 << "CancelBtn" << 2;
}

void TestSkin::fancyButtonDialogKeys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);
    QFETCH(int, result);

    QDialog dlg;
    dlg.resize(300, 200);
    auto* edit = new QLineEdit(&dlg);
    edit->setGeometry(10, 10, 120, 22);
    auto* ok = new TzcFancyButton(&dlg);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->move(10, 100);
    ok->SetDefault(true);
    ok->SetModalResult(1);
    auto* cancel = new TzcFancyButton(&dlg);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->move(110, 100);
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    auto* other = new TzcFancyButton(&dlg);
    other->setObjectName(QStringLiteral("OtherBtn"));
    other->move(200, 100);
    QStringList seen;
    // Records the name of each button that emits clicked, in order, so the test can check which
    // one fired.
    for (auto* b : { ok, cancel, other })
        connect(b, &SkinButtonBase::clicked, this, [&seen, b] { seen << b->objectName(); });

    ShowActive(&dlg);
    // The "ok" and "memo" values named in the column comment are not used in these rows. Anything
    // other than "edit" focuses the plain button.
    QWidget* target = focus == QLatin1String("edit") ? static_cast<QWidget*>(edit) : other;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // The result is reset to 0 as a baseline, so any other value must come from the key press.
    dlg.setResult(0);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, clicked.isEmpty() ? QStringList() : QStringList { clicked });
    QCOMPARE(dlg.result(), result);
    // A skinned dialog does not close on its own: only through a button.
    QCOMPARE(dlg.isVisible(), result == 0);
}

void TestSkin::fancyButtonModalResultBeforeClick()
{
    QDialog dlg;
    auto* ok = new TzcFancyButton(&dlg);
    ok->SetModalResult(1);
    int resultInHandler = -1;
    // The handler reads the dialog's result while clicked is being emitted. Reading 1 shows that
    // the modal result is set before the click is reported.
    connect(ok, &SkinButtonBase::clicked, this, [&] { resultInHandler = dlg.result(); });
    // The click is queued so that it runs inside the event loop started by exec().
    QTimer::singleShot(0, &dlg, [&] {
        QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(10, 10));
    });
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(resultInHandler, 1);

    // ModalResult 0 leaves the dialog open.
    QDialog dlg2;
    // A button whose modal result is never set has 0, which clicks without closing the dialog.
    auto* plain = new TzcFancyButton(&dlg2);
    QSignalSpy spy(plain, &SkinButtonBase::clicked);
    ShowActive(&dlg2);
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(spy.count(), 1);
    QVERIFY(dlg2.isVisible());
}

void TestSkin::fancyButtonLooksAndOutline()
{
    QWidget form;
    form.resize(200, 120);
    auto* btn = new TzcFancyButton(&form);
    btn->move(10, 10);
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(10, 80, 80, 20);
    // A button that has no pictures and no outline is 89 × 33.
    QCOMPARE(btn->size(), QSize(89, 33));
    // Before it is loaded, a button shows its Focused look on its full rectangle.
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkFocused);

    // Only the Up picture and outline: every look uses them.
    const QImage up = SkinArt::ButtonFace(QSize(60, 24), SkinArt::Look::Up);
    TzcRgn rgn;
    rgn.CreateFromBitmap(up, kKeyFuchsia);
    btn->SetGlyphUp(up);
    btn->SetBtnRgn(TzcFancyButton::lkUp, &rgn);
    btn->SetTransparentColor(kKeyFuchsia);
    ShowActive(&form);
    edit->setFocus();
    // Once the edit has focus, the button shows Up and takes the picture's 60 × 24 size.
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkUp);
    QCOMPARE(btn->size(), QSize(60, 24));
    QCOMPARE(btn->mask(), rgn.CreateRegion());

    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkDown);
    QCOMPARE(btn->mask(), rgn.CreateRegion());
    // The default Down caption rectangle is one pixel further right and down.
    QCOMPARE(btn->TextSize(TzcFancyButton::lkDown).Rect(), QRect(3, 3, 84, 28));
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(20, 10));
    // After the release the button keeps focus, so its look is Focused rather than Up.
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkFocused);

    btn->setEnabled(false);
    QCOMPARE(btn->CurrentLook(), TzcFancyButton::lkDisabled);
    QCOMPARE(btn->mask(), rgn.CreateRegion());

    // A Down outline of another size resizes the button while it is held.
    btn->setEnabled(true);
    TzcRgn bigger;
    // Giving the Down look a 64 × 26 outline makes the button take that size only while it is
    // held.
    bigger.CreateFromBitmap(SkinArt::ButtonFace(QSize(64, 26), SkinArt::Look::Down), kKeyFuchsia);
    btn->SetBtnRgn(TzcFancyButton::lkDown, &bigger);
    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(btn->size(), QSize(64, 26));
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(btn->size(), QSize(60, 24));

    // Writes copy: changing the caller's region later changes nothing.
    rgn.Assign(nullptr);
    QVERIFY(btn->BtnRgnUp().HasRegion());

    // The glyph getter gives the button's own picture.
    btn->GlyphUp().fill(Qt::red);
    // GetGlyphUp returns the button's own image, so filling it turns the pixel at (30, 12) red.
    QCOMPARE(btn->GlyphUp().pixel(30, 12), QColor(Qt::red).rgb());

    // Text-size and offset objects report every write.
    QSignalSpy painted(btn, &TzcFancyButton::painted);
    btn->TextSize(TzcFancyButton::lkUp).SetLeft(5);
    // QTRY_VERIFY is used because the painted signal may come only after a later paint event.
    QTRY_VERIFY(painted.count() > 0);
}

void TestSkin::skinnedWindow()
{
    QDialog dlg;
    const QImage picture = SkinArt::FormBackground(QSize(240, 120));
    // MakeFormImage creates the label that shows the picture and names it "FormImage".
    QLabel* image = SkinnedWindow::MakeFormImage(&dlg, picture);
    auto* caption = new QLabel(QStringLiteral("Vok Message"), &dlg);
    caption->move(18, 7);
    // SkinnedWindow ties the dialog, picture and caption together, and adds the shape and title
    // bar children named below.
    auto* skin = new SkinnedWindow(&dlg, image, caption);
    QCOMPARE(image->objectName(), QStringLiteral("FormImage"));
    QCOMPARE(skin->FormShape()->objectName(), QStringLiteral("FormShape"));
    QCOMPARE(skin->TitleBar()->objectName(), QStringLiteral("zTitleBar1"));

    ShowActive(&dlg);
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    // The dialog takes the picture's 240 × 120 size, and its rounded corner is cut out of the
    // mask.
    QCOMPARE(dlg.size(), QSize(240, 120));
    QVERIFY(!dlg.mask().contains(QPoint(0, 0)));
    QVERIFY(dlg.mask().contains(QPoint(120, 60)));
    // While the dialog is active, the caption is white.
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Esc without a Cancel button leaves the skinned dialog open.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());

    // Deactivated: the caption turns black.
    QWidget other;
    ShowActive(&other);
    // When another window takes activation, the caption turns black. QTRY_COMPARE waits for the
    // activation change to arrive.
    QTRY_COMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::black));
}

VOK_TEST_MAIN(TestSkin)
} // namespace tst_skin

#include "tst_skin.moc"
