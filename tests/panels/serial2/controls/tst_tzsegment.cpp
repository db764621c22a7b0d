#include "panels/serial2/controls/tzsegment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"

#include <cmath>

namespace tst_tzsegment {

namespace {

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kDarkGreen(0x00, 0x20, 0x00);

// A point well inside each segment 1..16, in steps of the cell's grid (19 x 29
// steps): the pixel at the step times the size, rounded up.
const QPointF kProbe[16] = {
    {9, 3},     // top bar
    {3, 9},     // upper left
    {9, 9},     // upper centre
    {15, 9},    // upper right
    {6, 15},    // middle bar, left
    {12, 15},   // middle bar, right
    {3, 21},    // lower left
    {9, 21},    // lower centre
    {15, 21},   // lower right
    {9, 27},    // bottom bar
    {6, 9},     // upper-left diagonal
    {12, 9},    // upper-right diagonal
    {6, 21},    // lower-left diagonal
    {12, 21},   // lower-right diagonal
    {17.5, 15}, // middle dot
    {17.5, 27}, // bottom dot
};

QPoint probeAt(int segment, int size)
{
    const QPointF g = kProbe[segment - 1];
    return {int(std::ceil(g.x() * size)), int(std::ceil(g.y() * size))};
}

QImage render(TzSegment& seg)
{
    QImage img(seg.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    seg.render(&img);
    return img;
}

// The segments drawn lit, read back from the picture. A probe that shows
// neither the lit nor the unlit colour sets bit 0.
quint32 litMask(const QImage& img, int size, const QColor& lit = kLime, const QColor& unlit = kDarkGreen)
{
    quint32 mask = 0;
    for (int k = 1; k <= 16; ++k) {
        const QColor c = img.pixelColor(probeAt(k, size));
        if (c == lit)
            mask |= 1u << k;
        else if (c != unlit)
            mask |= 1;   // never drawn: no mask of the font has it
    }
    return mask;
}

} // namespace

class TestTzSegment : public QObject {
    Q_OBJECT
private slots:
    void newControl();
    void characterMasks_data();
    void characterMasks();
    void cellAtSizeOne();
    void sizes_data();
    void sizes();
    void widthHeightWrites_data();
    void widthHeightWrites();
    void dotBits_data();
    void dotBits();
    void coloursAndTransparency();
    void screenshot();
};

// 19 x 29, black, every segment drawn unlit.
void TestTzSegment::newControl()
{
    TzSegment seg;
    QCOMPARE(seg.size(), QSize(19, 29));
    QCOMPARE(seg.Char(), TzSegment::zChar(' '));
    QCOMPARE(seg.Punktur(), TzSegment::spNone);
    QCOMPARE(seg.LitColor(), kLime);
    QCOMPARE(seg.UnLitColor(), kDarkGreen);
    QSignalSpy paints(&seg, &TzSegment::OnPaint);
    const QImage img = render(seg);
    QCOMPARE(paints.count(), 1);
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(img.pixelColor(18, 0), QColor(Qt::black));
    QCOMPARE(img.pixelColor(0, 28), QColor(Qt::black));
    QCOMPARE(img.pixelColor(9, 15), QColor(Qt::black));   // between the middle bar's halves
    for (int k = 1; k <= 16; ++k)
        QCOMPARE(img.pixelColor(probeAt(k, 1)), kDarkGreen);
}

void TestTzSegment::characterMasks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("mask");
    const auto row = [](const char* name, int code, quint32 mask) { QTest::newRow(name) << code << mask; };
    row("1", '1', 0x210);
    row("7", '7', 0x216);
    row("8", '8', 0x6F6);
    row("0 slashed", '0', 0x3696);
    row("A", 'A', 0x2F6);
    row("a like A", 'a', 0x2F6);
    row("M", 'M', 0x1A94);
    row("W", 'W', 0x6294);
    row("X", 'X', 0x7800);
    row("*", '*', 0x7968);
    row("-", '-', 0x60);
    row(":", ':', 0x18000);
    row(".", '.', 0x10000);
    row("degree 176", 0xB0, 0x76);
    row("E acute 201", 0xC9, 0x4A6);
    row("bullet 149", 0x95, 0x8000);
    row("& blank", '&', 0);
    row("@ blank", '@', 0);
    row("no-break space 160", 0xA0, 0);
    row("control code 31", 0x1F, 0);
    row("control code 0", 0x00, 0);
}

// The font's pattern shows lit at each size; the rest stays unlit.
void TestTzSegment::characterMasks()
{
    QFETCH(int, code);
    QFETCH(quint32, mask);
    for (int size : {1, 2, 15}) {
        TzSegment seg;
        seg.SetSize(size);
        seg.SetChar(TzSegment::zChar(code));
        QCOMPARE(seg.SegmentMask(), mask);
        QCOMPARE(litMask(render(seg), size), mask);
    }
}

// The whole cell at size 1, pixel by pixel: "8" with both dots, lit "#",
// unlit "+", background ".". Each segment covers its outline as well as its
// inside (so the two-pixel bars come out three wide); the one-pixel dots and
// the diagonals' thin ends are outline alone.
void TestTzSegment::cellAtSizeOne()
{
    const char* const expected[29] = {
        "...................",
        "...................",
        "..###############..",
        "...#############...",
        "..#.###########.#..",
        "..##..+.....+..##..",
        "..###++.+++.++###..",
        "..###++.+++.++###..",
        "..###++.+++.++###..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..##...........##..",
        "..#.#####.#####.#.#",
        "...######.######..#",
        "..#.#####.#####.#.#",
        "..##...........##..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..###.+++++++.###..",
        "..###++.+++.++###..",
        "..###++.+++.++###..",
        "..###++.+++.++###..",
        "..##..+.....+..##..",
        "..#.###########.#.#",
        "...#############..#",
        "..###############.#",
    };
    TzSegment seg;
    seg.SetChar('8');
    seg.SetPunktur(TzSegment::spColon);
    const QImage img = render(seg);
    QStringList got;
    for (int y = 0; y < img.height(); ++y) {
        QString line;
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            line += c == kLime ? u'#' : c == kDarkGreen ? u'+' : c == QColor(Qt::black) ? u'.' : u'?';
        }
        got << line;
    }
    QStringList want;
    for (const char* line : expected)
        want << QString::fromLatin1(line);
    QCOMPARE(got.join(u'\n'), want.join(u'\n'));
}

void TestTzSegment::sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kept");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("15") << 15 << 15;
    QTest::newRow("0 is taken as 1") << 0 << 1;
    QTest::newRow("16 is taken as 15") << 16 << 15;
}

// The cell is 19 x 29 times the size, and nothing resizes it otherwise.
void TestTzSegment::sizes()
{
    QFETCH(int, size);
    QFETCH(int, kept);
    TzSegment seg;
    seg.SetSize(3);
    seg.SetSize(size);
    QCOMPARE(seg.Size(), kept);
    QCOMPARE(seg.size(), QSize(19 * kept, 29 * kept));
    QCOMPARE(seg.Width(), 19 * kept);
    QCOMPARE(seg.Height(), 29 * kept);
    seg.resize(100, 100);
    QCOMPARE(seg.size(), QSize(19 * kept, 29 * kept));
}

void TestTzSegment::widthHeightWrites_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("height");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("size");
    QTest::newRow("width 40") << 1 << false << 40 << 2;
    QTest::newRow("width 30 at size 1") << 1 << false << 30 << 1;
    QTest::newRow("width 37 at size 2") << 2 << false << 37 << 1;
    QTest::newRow("width 57 at size 2") << 2 << false << 57 << 3;
    QTest::newRow("width 285") << 1 << false << 285 << 15;
    QTest::newRow("width 0") << 4 << false << 0 << 1;
    QTest::newRow("width beyond size 15") << 1 << false << 1000 << 15;
    QTest::newRow("height 10") << 2 << true << 10 << 1;
    QTest::newRow("height 58") << 1 << true << 58 << 2;
    QTest::newRow("height 86 at size 2") << 2 << true << 86 << 2;
    QTest::newRow("height 435") << 1 << true << 435 << 15;
}

// A written width or height picks the size; the cell follows the size.
void TestTzSegment::widthHeightWrites()
{
    QFETCH(int, from);
    QFETCH(bool, height);
    QFETCH(int, value);
    QFETCH(int, size);
    TzSegment seg;
    seg.SetSize(from);
    if (height)
        seg.SetHeight(value);
    else
        seg.SetWidth(value);
    QCOMPARE(seg.Size(), size);
    QCOMPARE(seg.size(), QSize(19 * size, 29 * size));
    // and the picture is drawn at that size
    seg.SetChar('8');
    QCOMPARE(litMask(render(seg), size), quint32(0x6F6));
}

void TestTzSegment::dotBits_data()
{
    // Steps: "c<char>" sets Char; "p." spPunktum, "p:" spColon, "p-" spNone.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<int>("punktur");
    const quint32 dot = 0x10000, colon = 0x18000;
    QTest::newRow("char then colon") << QStringList{"c8", "p:"} << (0x6F6 | colon) << int(TzSegment::spColon);
    QTest::newRow("char then punktum") << QStringList{"c8", "p."} << (0x6F6 | dot) << int(TzSegment::spPunktum);
    QTest::newRow("colon then punktum") << QStringList{"c8", "p:", "p."} << (0x6F6 | dot) << int(TzSegment::spPunktum);
    QTest::newRow("colon then none") << QStringList{"c8", "p:", "p-"} << quint32(0x6F6) << int(TzSegment::spNone);
    QTest::newRow("colon then char") << QStringList{"c8", "p:", "c5"} << quint32(0x666) << int(TzSegment::spColon);
    QTest::newRow("same Punktur again does nothing")
        << QStringList{"c8", "p:", "c5", "p:"} << quint32(0x666) << int(TzSegment::spColon);
    QTest::newRow("none then colon brings it back")
        << QStringList{"c8", "p:", "c5", "p-", "p:"} << (0x666 | colon) << int(TzSegment::spColon);
    QTest::newRow("char's own dots over punktum") << QStringList{"p.", "c:"} << colon << int(TzSegment::spPunktum);
    QTest::newRow("punktum over char's own dots") << QStringList{"c:", "p."} << dot << int(TzSegment::spPunktum);
    QTest::newRow("char's dot stays under none") << QStringList{"c.", "p-"} << dot << int(TzSegment::spNone);
    QTest::newRow("same char again keeps the dots")
        << QStringList{"c8", "p:", "c8"} << (0x6F6 | colon) << int(TzSegment::spColon);
}

// Char and Punktur both write the two dot bits; the later write decides.
void TestTzSegment::dotBits()
{
    QFETCH(QStringList, steps);
    QFETCH(quint32, mask);
    QFETCH(int, punktur);
    TzSegment seg;
    seg.SetSize(2);
    for (const QString& s : steps) {
        const char arg = s.at(1).toLatin1();
        if (s.at(0) == u'c')
            seg.SetChar(TzSegment::zChar(arg));
        else
            seg.SetPunktur(arg == '.' ? TzSegment::spPunktum : arg == ':' ? TzSegment::spColon : TzSegment::spNone);
    }
    QCOMPARE(seg.SegmentMask(), mask);
    QCOMPARE(int(seg.Punktur()), punktur);
    QCOMPARE(litMask(render(seg), 2), mask);
}

// Own colours for lit, unlit and background; a transparent cell leaves its
// background to what lies under it but still draws the unlit segments.
void TestTzSegment::coloursAndTransparency()
{
    QWidget parent;
    parent.resize(60, 80);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0xC0));
    parent.setPalette(pal);
    auto* seg = new TzSegment(&parent);
    seg->move(10, 10);
    seg->SetSize(2);
    seg->SetChar('1');
    const QColor lit(0xFF, 0x80, 0x00), unlit(0x30, 0x10, 0x00), back(0x20, 0x20, 0x20);
    seg->SetLitColor(lit);
    seg->SetUnLitColor(unlit);
    seg->SetColor(back);
    QSignalSpy paints(seg, &TzSegment::OnPaint);
    QImage img = parent.grab().toImage();
    QVERIFY(paints.count() >= 1);
    QCOMPARE(img.pixelColor(10 + 1, 10 + 1), back);
    QCOMPARE(litMask(img.copy(seg->geometry()), 2, lit, unlit), quint32(0x210));

    seg->SetTransparent(true);
    img = parent.grab().toImage();
    QCOMPARE(img.pixelColor(10 + 1, 10 + 1), QColor(0x40, 0x40, 0xC0));
    QCOMPARE(img.pixelColor(10 + 18, 10 + 30), QColor(0x40, 0x40, 0xC0));   // between the bar halves
    QCOMPARE(litMask(img.copy(seg->geometry()), 2, lit, unlit), quint32(0x210));
    seg->SetTransparent(false);
    img = parent.grab().toImage();
    QCOMPARE(img.pixelColor(10 + 1, 10 + 1), back);
}

// A row of cells at a few sizes, for the eye.
void TestTzSegment::screenshot()
{
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VOK_SCREENSHOT_DIR not set");
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    host.setPalette(pal);
    int y = 8;
    const struct { const char* text; int size; } rows[] = {
        {"0123456789", 1}, {"ABCDEFGHIJKLM", 1}, {"NOPQRSTUVWXYZ", 1}, {"+-*/<>()=?%$#", 1},
        {"12:45", 2}, {"VOK-170", 2}, {"8.1", 4}};
    int width = 0;
    for (const auto& row : rows) {
        int x = 8;
        const QByteArray text(row.text);
        for (int i = 0; i < text.size(); ++i) {
            auto* seg = new TzSegment(&host);
            seg->SetSize(row.size);
            seg->move(x, y);
            // a ":" or "." after a character becomes that character's dots
            if (i + 1 < text.size() && (text[i + 1] == ':' || text[i + 1] == '.')) {
                seg->SetChar(TzSegment::zChar(text[i]));
                seg->SetPunktur(text[i + 1] == ':' ? TzSegment::spColon : TzSegment::spPunktum);
                ++i;
            } else {
                seg->SetChar(TzSegment::zChar(text[i]));
            }
            x += seg->width() + row.size;
        }
        width = qMax(width, x + 8);
        y += 29 * row.size + 6;
    }
    host.resize(width, y + 2);
    QDir().mkpath(dir);
    const QImage shot = host.grab().toImage();
    QVERIFY(shot.save(dir + QStringLiteral("/tzsegment.png")));
    QVERIFY(shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(dir + QStringLiteral("/tzsegment_x3.png")));
}

VOK_TEST_MAIN(TestTzSegment)
} // namespace tst_tzsegment

#include "tst_tzsegment.moc"
