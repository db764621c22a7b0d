#pragma once
// "Version Information": every loaded plug-in with the products it serves,
// the version installed here and the current version the update server
// reports for its file, in bold where the server's is newer. It only shows;
// installing is the update check's work.
#include <QDialog>
#include <QString>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TNMHTTP;
class TVokDLLList;

class TVersionDlg : public QDialog {
    Q_OBJECT
public:
    enum Column { colDLL = 0, colVersion = 1, colProduct = 2, colCurrent = 3 };

    explicit TVersionDlg(QWidget* owner = nullptr);
    ~TVersionDlg() override;

    void SetServerUrl(const QString& url) { FServerUrl = url; }

    // Refills the list: one row per product of each plug-in in list order;
    // the first row of a plug-in carries its file name and installed version.
    // The caption becomes "Vok 2 Launcher V" + launcherVersion.
    void Fill(const TVokDLLList& modules, const QString& launcherVersion);

    // Asks the server for the current version of each listed plug-in, one
    // request after the other (started when the dialog is shown).
    void FetchVersions();
    void RequestNextVersion();
    bool Fetching() const { return FFetching; }
    int RowCounter = 0;

    // Whether the row's "Current Ver." is drawn bold: the server's version
    // is newer than the installed one (compared number by number).
    static bool CurrentIsNewer(const QString& installed, const QString& current);

    QTreeWidget* ListView = nullptr;
    QLabel* StatusLabel = nullptr;
    TNMHTTP* http = nullptr;

    void httpSuccess();
    void httpFailure();

signals:
    // The last request of a run was answered (or there was none to send).
    void VersionsFetched();

protected:
    void showEvent(QShowEvent* event) override;   // FormShow

private:
    void SetCurrent(const QString& text);
    void EndFetch();

    QString FServerUrl;
    bool FFetching = false;
};
