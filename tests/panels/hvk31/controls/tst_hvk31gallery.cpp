// A gallery window that places each control of the HVK-31 control set, for
// screenshots (VOK_SCREENSHOT_DIR): the closed boxes, the open list with
// recent rows, check boxes and images, the font list previewing a symbol
// font, every bar style and the button states.
#include "panels/hvk31/controls/dxfcombobox.h"
#include "panels/hvk31/controls/dxffontcombo.h"
#include "panels/hvk31/controls/dxfpopupwindow.h"
#include "panels/hvk31/controls/dxfprogressbar.h"
#include "panels/hvk31/controls/pi6button.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include "common/vokqtest.h"
#include "common/textfit.h"

namespace tst_hvk31gallery {

// Shared background colour for every gallery window, and the fill behind composed popup shots, so
// any area the grabs leave uncovered matches the window.
const QColor kGround(0xD4, 0xD0, 0xC8);

// Small coloured marks for the items: a dot, a square, a diamond, a bar.
TImageList* makeMarks(QObject* parent)
{
    // Four 16×16 marks are added, so only image indices 0 to 3 exist; this is why the open list
    // cycles its items through them with i % 4.
    auto* list = new TImageList(16, 16, parent);
    // Each image is filled with this colour before drawing and passed to Add with it as the key,
    // so every pixel outside the drawn shape carries the key.
    const QColor key(0xFF, 0x00, 0xFF);
    const QColor colours[4] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0x90, 0x30), QColor(0x30, 0x50, 0xC0),
                               QColor(0xE0, 0xA0, 0x10)};
    // k picks both the shape and colours[k], so image k in the list is the k-th mark.
    for (int k = 0; k < 4; ++k) {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(key);
        QPainter p(&img);
        p.setPen(colours[k].darker(150));
        p.setBrush(colours[k]);
        switch (k) {
        case 0: p.drawEllipse(2, 2, 11, 11); break;
        case 1: p.drawRect(2, 2, 11, 11); break;
        case 2: p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(14, 8), QPoint(8, 14), QPoint(1, 8)})); break;
        default: p.drawRect(2, 5, 11, 5); break;
        }
        // The painter is ended before the image is handed to Add, so the image holds the finished
        // drawing.
        p.end();
        list->Add(img, key);
    }
    // The list is a child of `parent` and goes with it; callers pass the window and never delete
    // the list themselves.
    return list;
}

// Returns an unparented top-level widget that the caller owns; each test holds it in a unique_ptr,
// so it and all its children go at the end of the slot.
QWidget* groundWindow(int w, int h)
{
    auto* win = new QWidget;
    win->resize(w, h);
    // Without auto-fill, the Window colour set below would not be painted behind the controls.
    win->setAutoFillBackground(true);
    QPalette pal = win->palette();
    pal.setColor(QPalette::Window, kGround);
    win->setPalette(pal);
    return win;
}

// Captions are placed by absolute position with no layout, so adjustSize is what gives the label a
// size that fits its text.
QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The window with its open list drawn where the list stands on the screen.
QImage withPopup(QWidget* window, TdxfCustomComboBox* box, int extraBottom)
{
    // The image is taller than the window by extraBottom so that a list opening below the box
    // still fits; the callers pass a little more than the popup height, for example 230 for a
    // 220-high list.
    QImage shot(window->width(), window->height() + extraBottom, QImage::Format_RGB32);
    shot.fill(kGround);
    QPainter p(&shot);
    p.drawPixmap(0, 0, window->grab());
    // The popup's top-left minus the window's top-left gives its offset inside the shot; with no
    // popup, only the window is drawn, and any part of the list outside the image is clipped.
    if (TPopupWindow* w = box->Popup())
        p.drawPixmap(w->geometry().topLeft() - window->geometry().topLeft(), w->grab());
    return shot;
}

// Each slot builds, shows, checks and grabs its own window; nothing is shared between slots except
// the screenshot folder.
class TestHvk31Gallery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void comboBoxes();
    void openList();
    void fontList();
    void progressBars();
    void lineButtons();

private:
    void save(const QImage& img, const char* name);
    // Empty when VOK_SCREENSHOT_DIR is unset; save then writes nothing.
    QString m_dir;
};

void TestHvk31Gallery::initTestCase()
{
    m_dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
}

void TestHvk31Gallery::save(const QImage& img, const char* name)
{
    // Without the folder, the slots still run every check; only the files are skipped.
    if (m_dir.isEmpty())
        return;
    // Creates the folder and any missing parents; an existing folder is not an error.
    QDir().mkpath(m_dir);
    // A failed save marks the test failed; because QVERIFY returns only from save, the calling
    // slot goes on afterwards.
    QVERIFY(img.save(QDir(m_dir).filePath(QString("hvk31-controls-%1.png").arg(name))));
}

void TestHvk31Gallery::comboBoxes()
{
    std::unique_ptr<QWidget> win(groundWindow(360, 170));
    win->move(40, 40);
    TImageList* marks = makeMarks(win.get());
    // Four items, matching the four marks, so item i can show mark i.
    const QStringList items{"Line 1 - Studio A", "Line 2 - Studio B", "Line 3 - Newsroom", "Line 4 - Remote"};

    caption(win.get(), "Drop-down, with image", 10, 8);
    auto* a = new TdxfComboBox(win.get());
    // Only position and width are set; the bottom check at the end covers whatever height each box
    // ends up with.
    a->setGeometry(10, 26, 200, 0);
    a->SetImages(marks);
    a->SetItems(items);
    for (int i = 0; i < 4; ++i)
        a->SetImageIndex(i, i);
    // Item 1 is selected so the closed box shows an item together with its image.
    a->SetItemIndex(1);

    caption(win.get(), "Drop-down list, focused", 10, 58);
    auto* b = new TdxfComboBox(win.get());
    b->setGeometry(10, 76, 200, 0);
    b->SetStyle(dcsDropDownList);
    b->SetItems(items);
    b->SetItemIndex(2);

    caption(win.get(), "Multi-line text", 10, 108);
    auto* c = new TdxfComboBox(win.get());
    c->setGeometry(10, 126, 200, 0);
    c->SetStyle(dcsDropDownList);
    // Multi-line text with ResizeHeight lets the long caller text wrap; the explicit resize to 38
    // high below gives it room.
    c->SetMultiLineText(true);
    c->SetResizeHeight(true);
    c->SetItems({"Caller on line 4 waiting for the news desk"});
    c->SetItemIndex(0);
    // This box ends at 126 + 38 − 1 = 163, inside the 170-high window, as the check below
    // requires.
    c->resize(200, 38);

    caption(win.get(), "Disabled", 230, 8);
    auto* d = new TdxfComboBox(win.get());
    d->setGeometry(230, 26, 120, 0);
    d->SetItems(items);
    d->SetItemIndex(0);
    // Disabled after its items are set, so it shows a selected item in the disabled look.
    d->setEnabled(false);

    win->show();
    // The window must be active before focus can be shown; qWaitForWindowActive fails the slot
    // otherwise.
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    // Focus goes to b's edit so that box b shows the focused look its caption names.
    b->Edit()->setFocus();
    // Lets the focus change repaint before the window is checked and grabbed.
    QApplication::processEvents();
    VOK_VERIFY_TEXT_FITS(win.get());
    // For each box, geometry().bottom() is y + height − 1 and must stay under the window height of
    // 170.
    for (auto* box : {a, b, c, d})
        QVERIFY(box->geometry().bottom() < win->height());
    save(win->grab().toImage(), "combo-closed");
}

void TestHvk31Gallery::openList()
{
    std::unique_ptr<QWidget> win(groundWindow(300, 60));
    win->move(40, 40);
    TImageList* marks = makeMarks(win.get());
    caption(win.get(), "Open list: recent rows, check boxes, images", 10, 6);
    auto* box = new TdxfComboBox(win.get());
    box->setGeometry(10, 26, 230, 0);
    box->SetImages(marks);
    box->SetShowCheckBoxes(true);
    box->SetCheckBoxStyle(3);
    // Two recent rows are kept at the head of the open list.
    box->SetMRUListCount(2);
    box->SetMRUListColor(QColor(0xFF, 0xF8, 0xE0));
    box->SetItems({"Studio A", "Studio B", "Newsroom", "Remote van", "Control room", "Archive"});
    // Six items over four marks: items 4 and 5 reuse marks 0 and 1.
    for (int i = 0; i < box->ItemCount(); ++i)
        box->SetImageIndex(i, i % 4);
    box->SetChecked(2, true);
    box->SetChecked(4, true);
    box->SetPopupWidth(230);
    box->SetPopupHeight(220);
    win->show();
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    // The recent rows are filled only once the window is active, just before the list is opened.
    box->InsertInMRUList(4);
    box->InsertInMRUList(2);
    box->SetItemIndex(2);
    // DropDown opens the list; processEvents lets it be shown and laid out before it is read.
    box->DropDown();
    QApplication::processEvents();
    TPopupWindow* w = box->Popup();
    QVERIFY(w);
    // Highlights a row in the open list so the shot shows the current-row look.
    w->List()->setCurrentRow(4);
    // 8 = 6 items + 2 recent rows: recent rows are extra rows in the list, not items moved out of
    // it.
    QCOMPARE(w->List()->count(), 8);
    // 230 extra pixels below the window leave room for the 220-high list.
    save(withPopup(win.get(), box, 230), "combo-open");
    // Closes the list before the window is destroyed at the end of the slot.
    box->CloseUp();
}

void TestHvk31Gallery::fontList()
{
    // The installed faces and, for the sample, the symbol face by its name.
    QList<TdxfFontNameComboBox::FontFace> faces = TdxfFontNameComboBox::InstalledFaces();
    // Appended so the sample face is in the list whatever fonts are installed.
    faces.append({"Symbol", 4});
    // The lambda holds its own copy of faces, so the source stays valid after this slot's locals
    // go.
    TdxfFontNameComboBox::SetFaceSource([faces] { return faces; });
    std::unique_ptr<QWidget> win(groundWindow(320, 60));
    win->move(40, 40);
    caption(win.get(), "Font names, previewed", 10, 6);
    auto* box = new TdxfFontNameComboBox(win.get());
    // The source is set only around the construction, so this box takes its faces while being
    // built and the static source does not carry over into later tests.
    TdxfFontNameComboBox::SetFaceSource(nullptr);
    box->setGeometry(10, 26, 240, 0);
    box->SetPreviewFont(true);
    box->SetPopupWidth(300);
    box->SetPopupHeight(300);
    box->SetMRUListCount(1);
    win->show();
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    // Symbol was appended above, so indexOf finds it and does not return −1.
    box->InsertInMRUList(box->Items().indexOf("Symbol"));
    box->SetFontName("Symbol");
    box->DropDown();
    QApplication::processEvents();
    TPopupWindow* w = box->Popup();
    QVERIFY(w);
    // 310 extra pixels below leave room for the 300-high list.
    save(withPopup(win.get(), box, 310), "font-preview");
    box->CloseUp();
}

void TestHvk31Gallery::progressBars()
{
    std::unique_ptr<QWidget> win(groundWindow(460, 250));
    // names[s] labels style TdxfPBStyle(s) for s from 0 to 4, so the order must follow the style
    // values.
    const char* names[] = {"Solid", "Blocks", "Gradient", "Gradient blocks", "Pictures"};
    QImage glyph(10, 12, QImage::Format_RGB32);
    glyph.fill(QColor(0xFF, 0x00, 0xFF));
    {
        // The painter lives in its own block so it ends before the glyph is passed to the bars.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x10, 0x60, 0x10));
        p.setBrush(QColor(0x40, 0xC0, 0x40));
        p.drawEllipse(QRectF(1, 2, 8, 8));
    }
    for (int s = 0; s < 5; ++s) {
        // Rows fall at 10, 40, 70, 100 and 130; the two captions after the loop continue the
        // 30-pixel spacing at 160 and 190.
        const int y = 10 + s * 30;
        caption(win.get(), names[s], 10, y);
        auto* bar = new TdxfProgressBar(win.get());
        bar->setGeometry(140, y, 170, 18);
        bar->SetStyle(TdxfPBStyle(s));
        if (s == sPictures) {
            bar->SetGlyph(glyph);
            bar->SetBevelOuter(bvRaised);
        }
        if (s == sSolid)
            bar->SetBarBevelOuter(bvRaised);
        bar->SetEndColor(0x40D0FF);
        // Positions run 30, 45, 60, 75, 90 for styles 0 to 4, so each bar shows a different fill.
        bar->SetPosition(30 + 15 * s);
        bar->SetShowText(true);
        QPalette pal = bar->palette();
        // Black text is set explicitly rather than left to the palette's default.
        pal.setColor(QPalette::WindowText, Qt::black);
        bar->setPalette(pal);
    }
    caption(win.get(), "Full, position text", 10, 160);
    auto* full = new TdxfProgressBar(win.get());
    full->setGeometry(140, 160, 170, 18);
    full->SetStyle(sExRectangles);
    // Max and position are both 250, so the bar is full; stsPosition makes the text show the
    // position.
    full->SetMax(250);
    full->SetPosition(250);
    full->SetShowText(true);
    full->SetShowTextStyle(stsPosition);
    caption(win.get(), "Max = Min", 10, 190);
    auto* empty = new TdxfProgressBar(win.get());
    empty->setGeometry(140, 190, 170, 18);
    // Max 0 with a position of 5 gives an empty range with a position beyond it, an edge case that
    // must still paint and pass the text checks.
    empty->SetMax(0);
    empty->SetPosition(5);
    empty->SetShowText(true);
    for (int s = 0; s < 5; ++s) {
        auto* v = new TdxfProgressBar(win.get());
        v->SetOrientation(orVertical);
        // Columns sit at x = 330, 354, 378, 402 and 426; the last ends at 446, inside the 460-wide
        // window.
        v->setGeometry(330 + s * 24, 10, 20, 200);
        v->SetStyle(TdxfPBStyle(s));
        v->SetBeginColor(0x006000);
        v->SetEndColor(0x00E0FF);
        if (s == sPictures)
            v->SetGlyph(glyph);
        v->SetPosition(40 + 12 * s);
        // Only two of the vertical bars show text.
        v->SetShowText(s == sExSolid || s == sSolid);
        QPalette pal = v->palette();
        // The solid bar gets white text; the others keep black.
        pal.setColor(QPalette::WindowText, s == sSolid ? Qt::white : Qt::black);
        v->setPalette(pal);
    }
    win->show();
    // Exposed rather than active, since no focus is shown here.
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    VOK_VERIFY_TEXT_FITS(win.get());
    save(win->grab().toImage(), "progressbars");
}

void TestHvk31Gallery::lineButtons()
{
    std::unique_ptr<QWidget> win(groundWindow(440, 170));
    // All 16 states 0 to 15 in a 4 × 4 grid; s = 15 lands at x 328, y 124 and ends at 428 × 154,
    // inside 440 × 170.
    for (int s = 0; s < 16; ++s) {
        auto* b = new TPI6Button(win.get());
        b->setGeometry(10 + (s % 4) * 106, 10 + (s / 4) * 38, 100, 30);
        // SetButtonState may replace this caption with the state's own text; only some states keep
        // it.
        b->SetCaption(QString("Line %1").arg(s % 4 + 1));
        b->SetButtonState(s);
    }
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    VOK_VERIFY_TEXT_FITS(win.get());
    for (auto* b : win->findChildren<TPI6Button*>())
        QVERIFY(QFontMetrics(b->font()).horizontalAdvance(b->Caption()) < b->width() - 8);
    save(win->grab().toImage(), "buttons");
}

VOK_TEST_MAIN(TestHvk31Gallery)
} // namespace tst_hvk31gallery

#include "tst_hvk31gallery.moc"
