#pragma once
// A plain unit of the family: answers the identification words and a status
// poll, acknowledges every write and refuses unknown queries with "ERR:".
#include "sim/simmodels.h"
#include "sim/simunit.h"

class GenericUnit : public SimUnit {
    Q_OBJECT
public:
    explicit GenericUnit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    QString uid() const { return m_uid; }
    // Writes acknowledged so far ("FRQ:0A" ...), in order.
    QList<QByteArray> writes() const { return m_writes; }

protected:
    void handleLine(const QByteArray& line) override;

private:
    QString m_uid;
    QList<QByteArray> m_writes;
};
