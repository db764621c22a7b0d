// The font-name combo box: which faces it lists with which mark, the symbol
// samples, the preview drawing, completion and the per-font stored values.
#include "panels/hvk31/controls/dxffontcombo.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"

#include <QFontDatabase>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_dxffontcombo {

using Face = TdxfFontNameComboBox::FontFace;

// Faces of every kind, unsorted; "TT Device" is a TrueType device font.
const QList<Face> kFaces = {
    {"Nimbus Mono PS", 4}, {"Courier Raster", 1}, {"Printer Face", 2}, {"TT Device", 6},
    {"Symbol", 4},         {"anchor", 4},         {"DejaVu Sans", 4},
};

// Replaces the installed faces for one test.
struct FakeFaces {
    // Installs a face source that returns a copy of the given list. The destructor resets it to
    // nullptr, so the replacement lasts only for the scope of the test that creates it.
    explicit FakeFaces(const QList<Face>& faces)
    {
        TdxfFontNameComboBox::SetFaceSource([faces] { return faces; });
    }
    ~FakeFaces() { TdxfFontNameComboBox::SetFaceSource(nullptr); }
};

// Extent of the dark pixels of a row: (leftmost, rightmost) column, or
// (-1, -1) when none.
QPair<int, int> inkColumns(const QImage& img, const QRect& row)
{
    // A pixel counts as ink when its gray value is below 100. Both loops include the rectangle's
    // bottom and right edges, as QRect reports them.
    int left = -1, right = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                left = left < 0 ? x : qMin(left, x);
                right = qMax(right, x);
            }
    return {left, right};
}

class TestDxfFontCombo : public QObject {
    Q_OBJECT
private slots:
    void listsFacesByKind_data();
    void listsFacesByKind();
    void installedFacesAreScalableOrRaster();
    void fontNameSelectsOrKeepsText();
    void symbolSamples_data();
    void symbolSamples();
    void previewDrawsSymbolSampleAndOwnFace();
    void typingCompletesFontName();
    void reloadClearsRecentAndStoredValuesFollowPosition();
};

void TestDxfFontCombo::listsFacesByKind_data()
{
    QTest::addColumn<int>("types");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("images");
    // The rows show type 4 as TrueType, 1 as raster and 2 as device, with mark 0 for TrueType and
    // 1 for the others. Type 6 is left out in every row.
    QTest::newRow("all kinds, sorted ignoring case")
        << int(ftDevice | ftRaster | ftTrueType)
        << QStringList{"anchor", "Courier Raster", "DejaVu Sans", "Nimbus Mono PS", "Printer Face", "Symbol"}
        << QList<int>{0, 1, 0, 0, 1, 0};
    QTest::newRow("TrueType only") << int(ftTrueType)
                                   << QStringList{"anchor", "DejaVu Sans", "Nimbus Mono PS", "Symbol"}
                                   << QList<int>{0, 0, 0, 0};
    QTest::newRow("device and raster") << int(ftDevice | ftRaster) << QStringList{"Courier Raster", "Printer Face"}
                                       << QList<int>{1, 1};
    QTest::newRow("raster only") << int(ftRaster) << QStringList{"Courier Raster"} << QList<int>{1};
}

void TestDxfFontCombo::listsFacesByKind()
{
    QFETCH(int, types);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, images);
    FakeFaces fake(kFaces);
    TdxfFontNameComboBox box;
    // A new font box has AutoSearch on and uses the shared resource image list.
    QVERIFY(box.AutoSearch());
    QCOMPARE(box.Images(), &dxfres::ImageList());
    box.SetFontTypes(TdxfFontTypes(types));
    QCOMPARE(box.Items(), names); // never the TrueType device font
    QList<int> got;
    for (int i = 0; i < box.ItemCount(); ++i)
        got.append(box.GetImageIndex(i));
    QCOMPARE(got, images);
}

void TestDxfFontCombo::installedFacesAreScalableOrRaster()
{
    TdxfFontNameComboBox box;
    QVERIFY(box.ItemCount() > 0);
    // Without FakeFaces the box lists the faces installed on this machine.
    const QList<Face> faces = TdxfFontNameComboBox::InstalledFaces();
    for (const Face& f : faces) {
        QVERIFY(f.fontType == 1 || f.fontType == 4); // no device fonts here
        // Type 4 is given exactly when QFontDatabase reports the face as smoothly scalable; any
        // other face is type 1.
        QCOMPARE(f.fontType == 4, QFontDatabase::isSmoothlyScalable(f.name));
        QVERIFY(!f.name.contains('[')); // no foundry names
    }
    // removeDuplicates returns the number of names it removed, so 0 means every name appears once.
    QCOMPARE(int(box.Items().removeDuplicates()), 0);
    const int at = box.Items().indexOf("DejaVu Sans");
    if (at < 0)
        QSKIP("DejaVu Sans not installed");
    QCOMPARE(box.GetImageIndex(at), 0);
}

void TestDxfFontCombo::fontNameSelectsOrKeepsText()
{
    FakeFaces fake(kFaces);
    TdxfFontNameComboBox box;
    box.SetFontName("Symbol");
    // With all kinds listed, the sorted list holds six faces and Symbol is the last, index 5.
    QCOMPARE(box.ItemIndex(), 5);
    QCOMPARE(box.FontName(), QString("Symbol"));
    // An unlisted name is kept as the text, with no item selected.
    box.SetFontName("Not Installed");
    QCOMPARE(box.ItemIndex(), -1);
    QCOMPARE(box.FontName(), QString("Not Installed"));
}

void TestDxfFontCombo::symbolSamples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("sample");
    QTest::newRow("Wingdings") << "Wingdings" << true << "1267890-][a/IO:JC";
    QTest::newRow("case ignored") << "wINGDINGS" << true << "1267890-][a/IO:JC";
    QTest::newRow("Symbol") << "Symbol" << true << "Symbol";
    QTest::newRow("MS Outlook") << "MS Outlook" << true << "MNBCADGJIE";
    QTest::newRow("Bookshelf Symbol 3") << "Bookshelf Symbol 3" << true << "a[]b";
    QTest::newRow("not a symbol font") << "Arial" << false << "";
    // Names must match whole, ignoring case. On a miss the function returns false and leaves the
    // sample string empty.
    QTest::newRow("no partial match") << "Wingdings 2" << false << "";
}

void TestDxfFontCombo::symbolSamples()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, sample);
    QString got;
    QCOMPARE(TdxfFontNameComboBox::FindSymbolFontSample(name, &got), found);
    QCOMPARE(got, sample);
}

void TestDxfFontCombo::previewDrawsSymbolSampleAndOwnFace()
{
    FakeFaces fake({{"Symbol", 4}, {"Nimbus Mono PS", 4}, {"DejaVu Serif", 4}});
    QWidget host;
    host.setGeometry(50, 50, 260, 40);
    auto* box = new TdxfFontNameComboBox(&host);
    box->resize(220, box->height());
    box->SetPopupWidth(240);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Draws the open list once with preview off or on. Clearing the current row and the selection
    // keeps highlight colors out of the grab. For each row it records the ink extent and the row's
    // pixels, then closes the list and runs the pending events before the next pass.
    auto rows = [&](bool preview) {
        box->SetPreviewFont(preview);
        box->DropDown();
        TPopupList* list = box->Popup()->List();
        list->setCurrentRow(-1);
        list->clearSelection();
        const QImage img = list->viewport()->grab().toImage();
        QList<QPair<int, int>> ink;
        QList<QImage> pics;
        for (int r = 0; r < list->count(); ++r) {
            const QRect rr = list->ItemRect(r).ToQRect();
            ink.append(inkColumns(img, rr));
            pics.append(img.copy(rr));
        }
        box->CloseUp();
        QApplication::processEvents();
        return qMakePair(ink, pics);
    };
    const auto plain = rows(false);
    const auto preview = rows(true);
    // Row 2 (Symbol): its name, then the sample in the symbol face, further
    // right than the name alone.
    QCOMPARE(box->Items().at(2), QString("Symbol"));
    // The preview keeps the left edge of the ink and extends the right edge by more than 10
    // pixels.
    QCOMPARE(preview.first[2].first, plain.first[2].first);
    QVERIFY(preview.first[2].second > plain.first[2].second + 10);
    // Row 1 (Nimbus Mono PS): the name drawn in its own face looks different.
    QVERIFY(preview.second[1] != plain.second[1]);
}

void TestDxfFontCombo::typingCompletesFontName()
{
    FakeFaces fake(kFaces);
    QWidget host;
    auto* box = new TdxfFontNameComboBox(&host);
    host.show();
    box->Edit()->setFocus();
    QTest::keyClicks(box->Edit(), "Nim");
    QCOMPARE(box->FontName(), QString("Nimbus Mono PS"));
    QCOMPARE(box->Edit()->selectedText(), QString("bus Mono PS"));
    // "Nim" matches only Nimbus Mono PS, which is fourth in the sorted list after anchor, Courier
    // Raster and DejaVu Sans.
    QCOMPARE(box->ItemIndex(), 3);
}

void TestDxfFontCombo::reloadClearsRecentAndStoredValuesFollowPosition()
{
    FakeFaces fake(kFaces);
    TdxfFontNameComboBox box;
    box.SetMRUListCount(4);
    box.InsertInMRUList(2);
    box.SetChecked(1, true);
    const QVariantMap stored = box.StoredProperties();
    // The default font types list six of the seven fake faces, so each stored list has six
    // entries.
    QCOMPARE(stored.value("ImageIndexes").toList().size(), 6);
    QCOMPARE(stored.value("Checked").toList().size(), 6);
    // Changing the font types reloads the items and empties the recent list.
    box.SetFontTypes(ftTrueType);
    QVERIFY(box.MRUList().isEmpty());
    // Applied by position to the four faces listed now.
    box.ApplyStoredProperties(stored);
    QVERIFY(box.GetChecked(1));
    // Position 1 now holds DejaVu Sans, but it takes the check and the raster mark stored for
    // Courier Raster, which held that position before.
    QCOMPARE(box.GetImageIndex(1), 1); // "Courier Raster"'s mark, by position
    QCOMPARE(box.ItemCount(), 4);
}

VOK_TEST_MAIN(TestDxfFontCombo)
} // namespace tst_dxffontcombo

#include "tst_dxffontcombo.moc"
