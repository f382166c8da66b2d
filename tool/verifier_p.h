#pragma once
// The verification's worker, shared by the record checks of the tables (verification.cpp) and the
// checks of the store itself (verificationstore.cpp). Not for use outside the verification.
#include "chart/tooth/toothtext.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "tool/migration.h"
#include "tool/verification.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>
#include <vector>

#include <QDir>
#include <vector>

namespace glimra::verification_detail {

inline QString tr8(const char *s) { return QString::fromUtf8(s); }

inline constexpr int kPatientLimit = 70000; // patient numbers are 1..69999
inline constexpr int kFirstValidDay = 29221; // 1 January 1980
inline constexpr int kDaysAhead = 1098;

class Verifier {
public:
    Verifier(Store &store, const VerifyOptions &options) : m_s(store), m_o(options), m_d(store.dialect()) {}
    VerifyReport run();

private:
    // ---- report ----
    void line(const QString &text)
    {
        m_r.lines << text;
        if (m_o.onLine)
            m_o.onLine(text);
    }
    void addInfo(const QString &text)
    {
        line(text);
        status(text);
    }
    void addError(const QString &key, const QString &message)
    {
        line(Pad_right_min(key, 12) + QStringLiteral(": ") + message);
        ++m_tableErrors;
        ++m_recordErrors;
    }
    void status(const QString &text)
    {
        if (m_o.onStatus)
            m_o.onStatus(text);
    }
    // The key of the record being read, made into text only for an error line.
    void setKey(qint64 a)
    {
        m_keyA = a;
        m_keyParts = 1;
    }
    void setKey(qint64 a, qint64 b)
    {
        m_keyA = a;
        m_keyB = b;
        m_keyParts = 2;
    }
    QString recordKey() const
    {
        return m_keyParts == 1 ? QString::number(m_keyA)
                               : QString::number(m_keyA) + QLatin1Char(' ') + QString::number(m_keyB);
    }
    void recordError(const QString &message) { addError(recordKey(), message); }
    bool stopRequested() const { return m_o.stop && m_o.stop->load(std::memory_order_relaxed); }
    void addTotals(const QString &file, qint64 records, qint64 faulty, qint64 errors);

    // ---- one table ----
    // The frame's start: header, missing table, record count. False when the table is missing.
    bool beginTable(const VerifyTableInfo &t, const TableDef **def, qint64 *count);
    // Runs the query and calls each for every record until the end or a stop.
    template <typename Each>
    void readRecords(const VerifyTableInfo &t, const TableDef &def, const QList<QString> &fields, Each each);
    void endRecord()
    {
        if (m_recordErrors > 0)
            ++m_faulty;
        m_recordErrors = 0;
    }
    void finishTable(const VerifyTableInfo &t);

    bool validDay(qint64 d) const { return d == 0 || d == -1 || (d >= kFirstValidDay && d <= m_dayLimit); }
    void patientRef(qint64 n);

    void checkPatients(const VerifyTableInfo &t);
    void readPatientSet(const VerifyTableInfo &t);
    void checkRec(const VerifyTableInfo &t);
    void checkFaerslur(const VerifyTableInfo &t);
    void checkDagbok(const VerifyTableInfo &t);
    void checkFylgiskj(const VerifyTableInfo &t);
    void checkTexti(const VerifyTableInfo &t);
    void checkLtexti(const VerifyTableInfo &t);

    // ---- the store ----
    void checkStoreItself();
    void checkIntegrity(const QString &key);
    void checkSchema(const TableDef &def);
    void checkCounters();
    void checkAutoInc(const TableDef &def);
    void checkOrphans(const QString &reportName, const TableDef &def, const QString &field);
    bool query(const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *error);

    QString q(const QString &name) const { return m_d.quoteName(name); }
    QString tablePath(const QString &reportName) const
    {
        return QDir::toNativeSeparators(m_o.folder + QLatin1Char('/') + reportName);
    }

    Store &m_s;
    const VerifyOptions &m_o;
    const SqlDialect &m_d;
    VerifyReport m_r;
    std::vector<char> m_patients = std::vector<char>(kPatientLimit, 0);
    bool m_patientSetBuilt = false;
    int m_today = 0;
    int m_dayLimit = 0;
    qint64 m_tableErrors = 0, m_faulty = 0, m_read = 0;
    int m_recordErrors = 0;
    qint64 m_keyA = 0, m_keyB = 0;
    int m_keyParts = 1;
    bool m_refTest = false; // the other tables' patient numbers are tested against the patient set
};

// The highest value of a numeric field of a table (0 for an empty table).
bool highestIn(Store &s, const QString &table, const QString &field, qint64 *out, QString *error);

} // namespace glimra::verification_detail
