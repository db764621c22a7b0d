#pragma once
// The LX-190 sample rate converter panel: unit status lamps, the settings
// groups (sync mode and source, output frequency, output mode, input types)
// sent with Upload Changes, front-panel lock, frequency limit and firmware
// upload, on the shared serial command engine.
#include "panels/shell/serialpanel.h"

#include <QHash>
#include <QLabel>

class QWidget;

// A label that acts as one choice of a radio group: selected when opaque
// (its lime background shows, lit), unselected when transparent (dim text).
class TSelectLabel : public QLabel {
    Q_OBJECT
public:
    TSelectLabel(const QString& text, const char* name, int weight, QWidget* parent);
    bool Selected() const { return m_selected; }
    void SetSelected(bool on);
    int Weight() const { return m_weight; }

signals:
    void clicked(TSelectLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_selected = false;
    int m_weight;
};

class TLX190Frm : public TSerialPanel {
    Q_OBJECT
public:
    TLX190Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);

    static EnginePolicy Policy();
    static UploadParams Upload();

    QWidget* MainPanel;
    // The controls view's picture: the bare body under it with a recessed
    // holder for every group, at the view's top left corner behind the labels.
    QLabel* MainPanelImage;
    // Groups, in the order of their values.
    QList<TSelectLabel*> SyncModes;    // SyncMaster, SyncAuto, SyncLock, SyncSlave
    QList<TSelectLabel*> SyncSources;  // SyncAES, SyncWord, SyncInput, SyncVideo
    QList<TSelectLabel*> OutputModes;  // ModeTypeCon, ModeTypeFollow, ModeTypePro
    QList<TSelectLabel*> Input1Types;  // Input1AES, Input1SPDIF, Input1Optical
    QList<TSelectLabel*> Input2Types;  // Input2AES, Input2SPDIF, Input2Optical
    QList<TSelectLabel*> Frequencies;  // Freq32 .. Freq192
    // Lamps.
    QLabel* StatLock;
    QLabel* StatALock;
    QLabel* StatFreq;
    QLabel* SDIFitted;
    QLabel* AVFitted;
    QLabel* lblAASync;
    QLabel* lblInput1;
    QLabel* lblInput2;
    // Menu items of this panel.
    QAction* NoLimits1;
    QAction* N48kHzLimit1;
    QAction* N96kHzLimit1;
    QAction* Controls1;

    static bool LampLit(const QLabel* lamp);

public slots:
    void SyncMasterClick(TSelectLabel* label);
    void SyncAESClick(TSelectLabel* label);
    void ModeTypeConClick(TSelectLabel* label);
    void Input1AESClick(TSelectLabel* label);
    void Input2AESClick(TSelectLabel* label);
    void Freq32Click(TSelectLabel* label);
    void UploadChanges1Click() override;
    void ShowView(int view) override;

protected:
    void FrontPanelReply(const QString& line) override;
    bool deviceInformationAllowed() const override { return !uploadChosen(); }
    void PaintFormImage(QImage& picture) override;

private:
    void buildForm();
    void buildMenu();
    Verdict parseStatus(const QString& line);
    Verdict parseSettings(const QString& line);
    void applyField(int index, const QString& field);
    static void selectOnly(const QList<TSelectLabel*>& group, TSelectLabel* which);
    static int groupValue(const QList<TSelectLabel*>& group);
    void setLamp(QLabel* lamp, bool lit, const char* colour);

    QString m_fields[6];    // the latest settings reply
    QString m_applied[6];   // the fields applied last
    QHash<const QLabel*, bool> m_lampsLit;   // the status lamps as styled last
};
