#pragma once
// The insurer's web service for dentists (port type `tlk`) as this system declares it: the
// seven operations in the order of the interface's slots, their parameters, result types and
// result element names, and the result types themselves. The service description shipped with
// the program (tlk.wsdl, a resource) declares the same contract; a test holds the two together.
//
// Message form (one place, soapenvelope.h writes it):
//   - SOAP 1.1, document style, literal; UTF-8; an empty SOAP action (the header SOAPAction: "").
//   - The request body element is named after the operation, in the target namespace below; its
//     children are the parameters in the order of the table, unqualified.
//   - The answer body element is the operation's name + "Response" in the target namespace; it
//     wraps one unqualified element named as the operation's result element, whose unqualified
//     children are the result's fields. Unknown children are ignored; a missing field keeps its
//     default (0, empty, none).
//   - Arrays are repeated elements of the field's name (unbounded, nillable); a nil entry is
//     skipped.
//   - A date-time is written as the practice's local date and time without a zone designator
//     ("2024-02-15T00:00:00" for a treatment date), so no conversion can move a date to another day.
#include "foundation/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <span>

namespace glimra::tlk {

// The service's target namespace (also in tlk.wsdl).
inline constexpr char kTargetNamespace[] = "http://tlk.sjukra.is/";
// The service and port names of the description; the path of the address.
inline constexpr char kServiceName[] = "tlk";
inline constexpr char kPortName[] = "tlkImplPort";
inline constexpr char kWsdlPath[] = "/p/tlk?wsdl";
inline constexpr char kWsdlDirectPath[] = "/p/tlk/";

enum class ParamType { String, Integer, DateTime };

struct ParamDef {
    const char *name;
    ParamType type;
};

struct OperationDef {
    const char *name;
    std::span<const ParamDef> params;
    const char *resultType; // the schema type ("svarType")
    const char *resultElement; // the element that wraps the result ("SvarType")
};

// The seven operations in slot order.
std::span<const OperationDef> operations();
// By name; nullptr when the contract has no such operation.
const OperationDef *findOperation(const QString &name);

// The service description (WSDL) of the contract, from the program's resources.
QByteArray serviceDescription();

// ---- Result types -------------------------------------------------------------------------
// Every field is optional; a missing field keeps the default given here.
struct svarType {
    qint32 radnumer_si = 0;
};

struct listaSvarType {
    qint32 linuNumer = 0;
    qint32 villa = 0;
    QString tegundVillu;
    QString villulysing;
};

struct vistaSkjalType {
    qint32 tokst = 0;
    QString villulysing;
    qint32 radnumer_si = 0;
    qint32 skjalanumer_si = 0;
    QList<listaSvarType> villulisti;
};

struct greidsluThatttakaType {
    qint32 radnumer_si = 0;
    qint32 sjukratryggdur = 0;
    QString stada;
    QString stadalysing;
    qint32 endurgrhlutfall_si = 0;
    qint32 greidsluthatttokuverd = 0;
    qint32 greidsluthatttaka = 0;
    qint32 alag = 0;
    QString skyring_utreikninga;
};

struct faGreidsluSkjalType {
    qint32 radnumer_si = 0;
    QString skraarnafn;
    QByteArray greidsluskjal; // sent as base64
};

struct skjolGreidsluSvarType {
    qint32 linunumer = 0;
    qint32 skjalanumer_si = 0;
    QString tilvisun;
    QString tilvisun2;
    qint32 fjarhaed = 0;
};

struct faSkjolGreidsluType {
    qint32 radnumer_si = 0;
    QList<skjolGreidsluSvarType> skjol;
};

struct greidsluYfirlitSvarType {
    qint32 linunumer = 0;
    qint32 radnumer = 0;
    QDateTime dagsetning; // invalid: none
    QString kennitala;
    qint32 vskm = 0;
    QString heiti;
    qint32 vskm_utgefanda = 0;
    QString skyring;
    qint32 greidsla = 0;
    qint32 eftirstodvar = 0;
    QString manudur;
    QString bankareikningur;
    QString kennitala_banka;
    QDateTime greidsludagur;
    QString kerfi;
    QString heiti_kerfis;
    QString sedilnumerbanka;
};

struct faGreidsluYfirlitType {
    qint32 radnumer_si = 0;
    QList<greidsluYfirlitSvarType> greidslur;
};

// ---- The port type ----------------------------------------------------------------------------
// Each call sends one request and gives the answer, or the message of what went wrong (the
// transport, the HTTP status, a SOAP fault's text, or an answer that could not be read).
class tlk {
public:
    virtual ~tlk() = default;
    virtual Result<faGreidsluSkjalType> fagreidsluskjal(const QString &sendandi, qint32 radnumer_greidslu) = 0;
    virtual Result<vistaSkjalType> vistaskjal(
        const QString &sendandi, qint32 tegundskjals, const QString &tegundvistunar, const QString &skjal)
        = 0;
    virtual Result<greidsluThatttakaType> greidsluthatttaka(const QString &sendandi, const QString &kennitala,
        const QString &kennitala_laeknis, const QDateTime &dagsetning, const QString &adgerdarnumer,
        const QString &gjaldlidur, qint32 verdlaeknis, const QString &svaedi, const QString &flotur, qint32 fjoldi)
        = 0;
    virtual Result<faGreidsluYfirlitType> fagreidsluyfirlit(
        const QString &sendandi, const QString &kerfi, const QDateTime &dagsfra, const QDateTime &dagstil)
        = 0;
    virtual Result<svarType> profun(const QString &sendandi) = 0;
    virtual Result<svarType> stadfestaskjal(const QString &sendandi, qint32 tegundskjals, const QString &skjal) = 0;
    virtual Result<faSkjolGreidsluType> faskjolgreidslu(const QString &sendandi, qint32 radnumer_greidslu) = 0;
};

} // namespace glimra::tlk
