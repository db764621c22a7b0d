// The gradient progress bar: extents, blocks, gradient colours, texts and
// repaint bands as plain functions, then the painted control.
#include "panels/hvk31/controls/dxfprogressbar.h"

#include <QApplication>
#include <QTest>
#include "common/vokqtest.h"
#include "ctltest.h"

namespace tst_dxfprogressbar {

using namespace dxfbar;
using hvkctl::TRect;

// Default fill colour; setterLimits shows the default begin colour 0x800000 turning into it, so a
// colour ref keeps red in its low byte.
const QColor kNavy(0x00, 0x00, 0x80);

// Runs of the given colour along row y: (start, length) pairs.
QList<QPair<int, int>> runs(const QImage& img, int y, const QColor& c)
{
    QList<QPair<int, int>> out;
    for (int x = 0; x < img.width(); ++x) {
        if (img.pixelColor(x, y) != c)
            continue;
        int len = 0;
        // Measures the run that starts at x.
        while (x + len < img.width() && img.pixelColor(x + len, y) == c)
            ++len;
        out.append({x, len});
        // Skips the run; the loop's own ++x then passes the pixel after it, which is known not to
        // match.
        x += len;
    }
    return out;
}

// A 154 x 16 bar of the style at half of 0..100, rendered.
QImage halfBar(TdxfPBStyle style)
{
    // 154 x 16 leaves an inner bar from x 2 to 152, the {2, 2, 152, 14} rect used in barExtent.
    TdxfProgressBar bar;
    bar.resize(154, 16);
    bar.SetStyle(style);
    // Half of the default 0..100 range: 75 of 150 pixels.
    bar.SetPosition(50);
    return bar.Render();
}

class TestDxfProgressBar : public QObject {
    Q_OBJECT
private slots:
    void barExtent_data();
    void barExtent();
    void gradientColor_data();
    void gradientColor();
    void barText_data();
    void barText();
    void positionBand_data();
    void positionBand();
    void solidFillCoversHalfTheBevelledBar();
    void blocksOfEightWithTwoPixelGaps();
    void finalTileOnlyAtMaxForPictures();
    void gradientSpansWholeBar();
    void maxEqualToMinShowsEmptyBarAndZero();
    void stepItDoesNotClamp();
    void positionChangeRepaintsOnlyItsBand();
    void endColorRepaintsOnlyGradientStyles();
    void verticalBarFillsFromBottomWithDownwardText();
    void setterLimits();
};

void TestDxfProgressBar::barExtent_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<TRect>("expected");
    // Inner bar of a 154 x 16 control.
    const TRect r{2, 2, 152, 14};
    // 50 * 150 / 100 = 75, so the right edge is 2 + 75 = 77.
    QTest::newRow("half of 150") << int(orHorizontal) << 50 << 0 << 100 << TRect{2, 2, 77, 14};
    // Position is scaled over Max - Min without taking Min off: 75 * 150 / 50 = 225, cut to the
    // bar's 150.
    QTest::newRow("75 of 50..100 is limited to the bar") << int(orHorizontal) << 75 << 50 << 100 << r;
    // At Min the whole rect shrinks to its top-left point, not only its width.
    QTest::newRow("at min: nothing") << int(orHorizontal) << 0 << 0 << 100 << TRect{2, 2, 2, 2};
    QTest::newRow("max equals min: nothing") << int(orHorizontal) << 40 << 40 << 40 << TRect{2, 2, 2, 2};
    // Vertical fills from the bottom: 25 * 12 / 100 = 3, top 14 - 3 = 11.
    QTest::newRow("vertical from the bottom") << int(orVertical) << 25 << 0 << 100 << TRect{2, 11, 152, 14};
    // A negative position is not cut: -10 * 150 / 100 = -15 gives right 2 - 15 = -13.
    QTest::newRow("negative position: empty") << int(orHorizontal) << -10 << 0 << 100 << TRect{2, 2, -13, 14};
}

void TestDxfProgressBar::barExtent()
{
    QFETCH(int, orientation);
    QFETCH(int, position);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(TRect, expected);
    const TRect r{2, 2, 152, 14};
    QCOMPARE(BarExtent(r, TdxfPBOrientation(orientation), position, min, max), expected);
}

void TestDxfProgressBar::gradientColor_data()
{
    QTest::addColumn<uint>("c1");
    QTest::addColumn<uint>("c2");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<uint>("expected");
    // Each colour is taken from c1 at step i of n.
    QTest::newRow("start") << 0x800000u << 0xFFFFFFu << 0 << 150 << 0x800000u;
    QTest::newRow("end") << 0x800000u << 0xFFFFFFu << 150 << 150 << 0xFFFFFFu;
    // Each byte moves i/n of the way and is truncated: 0x80 + 127 * 75 / 150 = 191.5 gives 0xBF,
    // and 255 / 2 gives 0x7F.
    QTest::newRow("half, truncated per byte") << 0x800000u << 0xFFFFFFu << 75 << 150 << 0xBF7F7Fu;
    // A falling byte: 255 - 255 * 1 / 3 = 170, which is 0xAA.
    QTest::newRow("falling byte truncates toward zero") << 0x0000FFu << 0x000000u << 1 << 3 << 0x0000AAu;
    // n of 0 returns c1 unchanged, with no division.
    QTest::newRow("no steps") << 0x123456u << 0xFFFFFFu << 5 << 0 << 0x123456u;
}

void TestDxfProgressBar::gradientColor()
{
    QFETCH(uint, c1);
    QFETCH(uint, c2);
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(uint, expected);
    QCOMPARE(uint(GradientColor(c1, c2, i, n)), expected);
}

void TestDxfProgressBar::barText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::newRow("percent") << int(stsPercent) << 50 << 0 << 100 << "50 %";
    // As in BarExtent the position is divided by the range without taking Min off: 75 * 100 / 50 =
    // 150.
    QTest::newRow("over the range of 50") << int(stsPercent) << 75 << 50 << 100 << "150 %";
    // 1 of 200 is 0.5 percent, rounded to the even 0; 3 of 200 is 1.5, rounded to the even 2.
    QTest::newRow("half rounds to even, down") << int(stsPercent) << 1 << 0 << 200 << "0 %";
    QTest::newRow("half rounds to even, up") << int(stsPercent) << 3 << 0 << 200 << "2 %";
    QTest::newRow("negative") << int(stsPercent) << -20 << 0 << 100 << "-20 %";
    // Position style shows the raw position, with no percent sign.
    QTest::newRow("position") << int(stsPosition) << 37 << 0 << 100 << "37";
    // A zero range shows 0 % instead of dividing by zero.
    QTest::newRow("max equals min") << int(stsPercent) << 5 << 5 << 5 << "0 %";
}

void TestDxfProgressBar::barText()
{
    QFETCH(int, style);
    QFETCH(int, position);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    QCOMPARE(BarText(TdxfShowTextStyle(style), position, min, max), text);
}

void TestDxfProgressBar::positionBand_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("oldPos");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("unit");
    QTest::addColumn<TRect>("expected");
    // Client 150 x 16 (horizontal) or 16 x 150 (vertical), range 0..100.
    QTest::newRow("growing") << int(orHorizontal) << 10 << 20 << 0 << TRect{13, 0, 32, 16};
    QTest::newRow("shrinking") << int(orHorizontal) << 20 << 10 << 0 << TRect{13, 0, 32, 16};
    // With unit 12 each end widens by one block: 13 - 12 = 1 and 32 + 12 = 44.
    QTest::newRow("blocks widen by one block") << int(orHorizontal) << 10 << 20 << 12 << TRect{1, 0, 44, 16};
    QTest::newRow("vertical growing") << int(orVertical) << 10 << 20 << 0 << TRect{0, 118, 16, 137};
    // Vertical blocks widen the same way: 118 - 12 = 106 and 137 + 12 = 149.
    QTest::newRow("vertical blocks") << int(orVertical) << 20 << 10 << 12 << TRect{0, 106, 16, 149};
}

void TestDxfProgressBar::positionBand()
{
    QFETCH(int, orientation);
    QFETCH(int, oldPos);
    QFETCH(int, position);
    QFETCH(int, unit);
    QFETCH(TRect, expected);
    const auto o = TdxfPBOrientation(orientation);
    const TRect c = o == orHorizontal ? TRect{0, 0, 150, 16} : TRect{0, 0, 16, 150};
    QCOMPARE(PositionBand(c, o, oldPos, position, 0, 100, unit), expected);
    // Max equal to Min gives an empty band, so nothing needs repainting.
    QCOMPARE(PositionBand(c, o, oldPos, position, 7, 7, unit), TRect{});
}

void TestDxfProgressBar::solidFillCoversHalfTheBevelledBar()
{
    const QImage img = halfBar(sSolid);
    // Row 8 holds one navy run of 75 pixels from x 2.
    QCOMPARE(runs(img, 8, kNavy), (QList<QPair<int, int>>{{2, 75}}));
    // The lowered bevel: shadow at the top-left, light at the bottom-right.
    QCOMPARE(img.pixelColor(5, 0), hvkctl::colors::BtnShadow);
    QCOMPARE(img.pixelColor(153, 8), hvkctl::colors::BtnHighlight);
}

void TestDxfProgressBar::blocksOfEightWithTwoPixelGaps()
{
    TdxfProgressBar bar;
    bar.resize(154, 16);
    // Style left at its default, which this test expects to draw blocks.
    bar.SetPosition(50);
    const QImage half = bar.Render();
    const auto r = runs(half, 8, kNavy);
    // 75 pixels: seven whole blocks of ten, each 8 filled, 2 gap.
    QCOMPARE(r.size(), 7);
    for (int k = 0; k < r.size(); ++k)
        QCOMPARE(r[k], qMakePair(2 + 10 * k, 8));
    bar.SetPosition(100);
    // At Max the inner bar's 150 pixels hold 15 blocks.
    const auto full = runs(bar.Render(), 8, kNavy);
    // At Max the remainder after the last whole block is filled as well.
    QCOMPARE(full.size(), 15);
    // The last block, at 2 + 10 * 14 = 142, takes its gap too and ends at the inner edge 152.
    QCOMPARE(full.last(), qMakePair(142, 10));
}

void TestDxfProgressBar::finalTileOnlyAtMaxForPictures()
{
    TdxfProgressBar bar;
    // A one-colour 7 x 12 tile, so tile runs can be measured by colour.
    QImage glyph(7, 12, QImage::Format_RGB32);
    glyph.fill(QColor(0x20, 0xA0, 0x20));
    // Opaque, so the glyph's colour reaches the image unchanged.
    bar.SetTransparentGlyph(false);
    bar.SetGlyph(glyph);
    // Setting the glyph leaves the height at 16.
    QCOMPARE(bar.height(), 16);
    bar.resize(154, 16);
    bar.SetStyle(sPictures);
    const QColor green(0x20, 0xA0, 0x20);
    bar.SetPosition(100);
    // Length of the first green run on row 8; value(0) gives length 0 if there is none.
    const int atMax = runs(bar.Render(), 8, green).value(0).second;
    // 21 whole tiles, then the final one, which runs on over the bevel.
    QCOMPARE(atMax, 152);
    bar.SetPosition(120);
    // 147 is 21 * 7: above Max, tiling stops at the last whole tile.
    QCOMPARE(runs(bar.Render(), 8, green).value(0).second, 147); // above Max: no final tile
    // The block styles fill the remainder whenever Position >= Max.
    bar.SetStyle(sSolid);
    bar.SetStyle(sRectangles);
    // Position is still 120, above Max, yet the last block is filled to 152 as at Max.
    QCOMPARE(runs(bar.Render(), 8, kNavy).last(), qMakePair(142, 10));
}

void TestDxfProgressBar::gradientSpansWholeBar()
{
    const QImage img = halfBar(sExSolid);
    // Column 2, the first inner column, has the begin colour.
    QCOMPARE(img.pixelColor(2, 8), ColorFromRef(0x800000));
    // The colour at column x is taken over the whole bar's width.
    QCOMPARE(img.pixelColor(76, 8), ColorFromRef(GradientColor(0x800000, 0xFFFFFF, 74, 150)));
    // Column 77 lies past the 75-pixel fill (2..76), so it shows the colour expected for the empty
    // part.
    QCOMPARE(img.pixelColor(77, 8), ColorFromRef(0xC8D0D4));
}

void TestDxfProgressBar::maxEqualToMinShowsEmptyBarAndZero()
{
    TdxfProgressBar bar;
    bar.resize(154, 16);
    bar.SetShowText(true);
    bar.SetMax(0); // Max may come down to Min
    QCOMPARE(bar.Max(), 0);
    // No style draws any fill when Max equals Min.
    for (TdxfPBStyle s : {sSolid, sRectangles, sExSolid, sExRectangles, sPictures}) {
        bar.SetStyle(s);
        bar.SetPosition(7);
        const QImage img = bar.Render();
        QVERIFY(runs(img, 8, kNavy).isEmpty());
    }
    bar.SetPosition(8); // no band to repaint, and no failure
    // A zero range shows 0 %.
    QCOMPARE(BarText(stsPercent, 8, 0, 0), QString("0 %"));
}

void TestDxfProgressBar::stepItDoesNotClamp()
{
    TdxfProgressBar bar;
    bar.SetPosition(95);
    // The default step of 10 takes 95 to 105, past Max 100 with no cap.
    bar.StepIt();
    QCOMPARE(bar.Position(), 105);
    bar.SetStep(0);
    bar.StepIt();
    QCOMPARE(bar.Position(), 105);
    bar.StepBy(-110);
    // Below Min as well: 105 - 110 = -5.
    QCOMPARE(bar.Position(), -5);
}

void TestDxfProgressBar::positionChangeRepaintsOnlyItsBand()
{
    QWidget host;
    // The bar keeps its default 150 x 16 size, the client passed to PositionBand below.
    auto* bar = new TdxfProgressBar(&host);
    bar->SetStyle(sSolid);
    host.resize(200, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    // Clears what the first paint gathered so only the setter's repaint is measured.
    bar->TakePaintedRegion();
    bar->SetPosition(20);
    QApplication::processEvents();
    // The repainted region is exactly the band from 0 to 20, clipped to the widget.
    QCOMPARE(bar->TakePaintedRegion(), QRegion(PositionBand({0, 0, 150, 16}, orHorizontal, 0, 20, 0, 100, 0).ToQRect().intersected(bar->rect())));
    // With the text on, the text's rectangle joins in.
    bar->SetShowText(true);
    QApplication::processEvents();
    bar->TakePaintedRegion();
    bar->SetPosition(30);
    QApplication::processEvents();
    const QRegion painted = bar->TakePaintedRegion();
    const QFontMetrics fm(bar->font());
    // The text rect checked below is as wide as "100 %" and centred in the 150 x 16 client.
    const int tw = fm.horizontalAdvance("100 %");
    QVERIFY(painted.contains(QRect((150 - tw) / 2, (16 - fm.height()) / 2, tw, fm.height()).intersected(bar->rect())));
    // Pixel (1, 8) lies before the changed band and outside the text rect, so it is not repainted.
    QVERIFY(!painted.contains(QPoint(1, 8)));
}

void TestDxfProgressBar::endColorRepaintsOnlyGradientStyles()
{
    QWidget host;
    auto* bar = new TdxfProgressBar(&host);
    bar->SetStyle(sSolid);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();
    bar->TakePaintedRegion();
    // Solid style does not use the end colour, so nothing repaints.
    bar->SetEndColor(0x00FF00);
    QApplication::processEvents();
    QVERIFY(bar->TakePaintedRegion().isEmpty());
    // A gradient block style draws with the end colour, so changing it must repaint.
    bar->SetStyle(sExRectangles);
    QApplication::processEvents();
    bar->TakePaintedRegion();
    bar->SetEndColor(0x0000FF);
    QApplication::processEvents();
    QVERIFY(!bar->TakePaintedRegion().isEmpty());
}

void TestDxfProgressBar::verticalBarFillsFromBottomWithDownwardText()
{
    TdxfProgressBar bar;
    bar.SetOrientation(orVertical);
    bar.resize(24, 150);
    bar.SetStyle(sSolid);
    bar.SetPosition(50);
    bar.SetShowText(true);
    bar.SetShowTextStyle(stsPosition);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    bar.setPalette(pal);
    const QImage img = bar.Render();
    // Filling starts at the bottom: near the bottom is navy, near the top is the empty colour.
    QCOMPARE(img.pixelColor(12, 146), kNavy);
    QCOMPARE(img.pixelColor(12, 5), ColorFromRef(0xC8D0D4));
    // The text runs downwards: taller than wide.
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).red() > 0xC0 && img.pixelColor(x, y).blue() < 0x60) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(bottom > top);
    // Taller than wide means the text is drawn turned to run downwards.
    QVERIFY(bottom - top > right - left);
}

void TestDxfProgressBar::setterLimits()
{
    TdxfProgressBar bar;
    // The control's default size.
    QCOMPARE(bar.size(), QSize(150, 16));
    bar.SetMin(150); // above Max: refused
    QCOMPARE(bar.Min(), 0);
    bar.SetMax(-1); // below Min: refused
    QCOMPARE(bar.Max(), 100);
    // Min may come up to equal Max.
    bar.SetMin(100);
    QCOMPARE(bar.Min(), 100);
    QCOMPARE(bar.BeginColor(), TColorRef(0x800000));
    // 0x800000 turns into navy 0, 0, 0x80.
    QCOMPARE(ColorFromRef(bar.BeginColor()), kNavy);
}

VOK_TEST_MAIN(TestDxfProgressBar)
} // namespace tst_dxfprogressbar

#include "tst_dxfprogressbar.moc"
