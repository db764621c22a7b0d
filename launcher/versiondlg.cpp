#include "launcher/versiondlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTreeWidget>

#include "framework/controls/skin/placement.h"
#include "launcher/updatecore.h"
#include "launcher/vokdlllist.h"
#include "platform/net/http.h"
#include "platform/windows/fileversion.h"

TVersionDlg::TVersionDlg(QWidget* owner)
    : QDialog(owner)
    , FServerUrl(TUpdateSettings::DefaultServerUrl())
{
    setObjectName(QStringLiteral("VersionDlg"));
    setWindowTitle(QStringLiteral("Vok 2 Launcher"));
    setFixedSize(346, 213);

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setGeometry(8, 8, 329, 185);
    ListView->setColumnCount(4);
    ListView->setHeaderLabels({QStringLiteral("DLL"), QStringLiteral("Version"), QStringLiteral("Product"),
                               QStringLiteral("Current Ver.")});
    ListView->setRootIsDecorated(false);
    ListView->setItemsExpandable(false);
    ListView->setUniformRowHeights(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->header()->setStretchLastSection(false);
    // Wide enough for a plug-in's file name, versions of the form 10.10.10.10
    // (the current one in bold) and a model name, all within the list's width
    // when its scroll bar shows.
    ListView->setColumnWidth(colDLL, 85);
    ListView->setColumnWidth(colVersion, 65);
    ListView->setColumnWidth(colProduct, 70);
    ListView->setColumnWidth(colCurrent, 90);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(8, 196, 329, 15);

    http = new TNMHTTP(this);
    http->setObjectName(QStringLiteral("http"));
    connect(http, &TNMHTTP::OnSuccess, this, &TVersionDlg::httpSuccess);
    connect(http, &TNMHTTP::OnFailure, this, &TVersionDlg::httpFailure);
    // No connection counts as a failed request: the row stays empty.
    connect(http, &TNMHTTP::OnConnectionFailed, this, &TVersionDlg::httpFailure);
}

TVersionDlg::~TVersionDlg() = default;

void TVersionDlg::Fill(const TVokDLLList& modules, const QString& launcherVersion)
{
    http->Abort();
    FFetching = false;
    ListView->clear();
    for (int i = 0; i < modules.Count(); ++i) {
        const TVokDLLInfo* info = modules.Item(i);
        // Read from the file the plug-in was loaded from, wherever the
        // current folder is now.
        const QString installed = GetFileVersionText(info->Path);
        for (qsizetype p = 0; p < info->Products.size(); ++p) {
            auto* row = new QTreeWidgetItem(ListView);
            if (p == 0) {
                row->setText(colDLL, info->FileName);
                row->setText(colVersion, installed);
            }
            row->setText(colProduct, info->Products.at(p));
            // The view elides a product name longer than its column ("Desktop
            // Monitor"); the whole name shows in its tool tip.
            if (ListView->fontMetrics().horizontalAdvance(info->Products.at(p)) + 8 > ListView->columnWidth(colProduct))
                row->setToolTip(colProduct, info->Products.at(p));
        }
    }
    setWindowTitle(QStringLiteral("Vok 2 Launcher V") + launcherVersion);
}

void TVersionDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Over the launcher that opened it, inside the work area.
    if (!event->spontaneous())
        WindowPlacement::PlaceForShow(this, WindowPlacement::Mode::OverOwner, true);
    RowCounter = 0;
    setCursor(Qt::WaitCursor);
    ListView->setCursor(Qt::WaitCursor);
    StatusLabel->setText(QStringLiteral("Retrieving Version Information..."));
    FetchVersions();
}

void TVersionDlg::FetchVersions()
{
    FFetching = true;
    RequestNextVersion();
}

void TVersionDlg::RequestNextVersion()
{
    if (http->Connected())
        http->Disconnect();
    while (RowCounter < ListView->topLevelItemCount()) {
        const QString file = ListView->topLevelItem(RowCounter)->text(colDLL);
        if (!file.isEmpty()) {
            http->Get(VersionRequestUrl(FServerUrl, file));
            return;
        }
        ++RowCounter;
    }
    EndFetch();
}

void TVersionDlg::EndFetch()
{
    FFetching = false;
    unsetCursor();
    ListView->unsetCursor();
    StatusLabel->clear();
    emit VersionsFetched();
}

void TVersionDlg::SetCurrent(const QString& text)
{
    if (QTreeWidgetItem* row = ListView->topLevelItem(RowCounter)) {
        row->setText(colCurrent, text);
        // ListViewCustomDrawSubItem: bold where the server's version is newer.
        QFont font = ListView->font();
        font.setBold(CurrentIsNewer(row->text(colVersion), text));
        row->setFont(colCurrent, font);
    }
    ++RowCounter;
    RequestNextVersion();
}

void TVersionDlg::httpSuccess()
{
    if (!FFetching)
        return;
    // Shown as the server sent it, without the line end it may carry.
    SetCurrent(http->Body().trimmed());
}

void TVersionDlg::httpFailure()
{
    if (!FFetching)
        return;
    SetCurrent(QString());
}

bool TVersionDlg::CurrentIsNewer(const QString& installed, const QString& current)
{
    return IsNewerVersion(installed, current);
}
