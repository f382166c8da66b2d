/*
 * Declares the seven operations of the insurer's service as static tables: each operation's
 * parameters in order with their types, its result schema type and the element that wraps it.
 * operations() hands out the whole table as a span, and findOperation returns a pointer into the
 * same static array, so the pointer stays valid for the life of the program. serviceDescription
 * reads the shipped description from a resource compiled into the library.
 */
#include "insurer/tlk.h"

#include <QFile>
#include <array>

// The resource file of the static library must be registered by name before it is read.
static void initTlkResource() { Q_INIT_RESOURCE(tlk); }

namespace glimra::tlk {

namespace {
using T = ParamType;

// Each parameter list is its own static array so that an operation's span can point at it without
// copying.
constexpr ParamDef kFaGreidsluskjal[] = { { "sendandi", T::String }, { "radnumer_greidslu", T::Integer } };
constexpr ParamDef kVistaskjal[] = { { "sendandi", T::String }, { "tegundskjals", T::Integer },
    { "tegundvistunar", T::String }, { "skjal", T::String } };
constexpr ParamDef kGreidsluthatttaka[]
    = { { "sendandi", T::String }, { "kennitala", T::String }, { "kennitala_laeknis", T::String },
          { "dagsetning", T::DateTime }, { "adgerdarnumer", T::String }, { "gjaldlidur", T::String },
          { "verdlaeknis", T::Integer }, { "svaedi", T::String }, { "flotur", T::String }, { "fjoldi", T::Integer } };
constexpr ParamDef kFaGreidsluyfirlit[]
    = { { "sendandi", T::String }, { "kerfi", T::String }, { "dagsfra", T::DateTime }, { "dagstil", T::DateTime } };
constexpr ParamDef kProfun[] = { { "sendandi", T::String } };
constexpr ParamDef kStadfestaskjal[]
    = { { "sendandi", T::String }, { "tegundskjals", T::Integer }, { "skjal", T::String } };
constexpr ParamDef kFaskjolgreidslu[] = { { "sendandi", T::String }, { "radnumer_greidslu", T::Integer } };

// The count 7 must match the entries listed; profun and stadfestaskjal share the svarType result
// and its element.
constexpr std::array<OperationDef, 7> kOperations = { {
    { "fagreidsluskjal", kFaGreidsluskjal, "faGreidsluSkjalType", "FaGreidsluSkjalType" },
    { "vistaskjal", kVistaskjal, "vistaSkjalType", "VistaSkjalType" },
    { "greidsluthatttaka", kGreidsluthatttaka, "greidsluThatttakaType", "GreidsluThatttakaType" },
    { "fagreidsluyfirlit", kFaGreidsluyfirlit, "faGreidsluYfirlitType", "FaGreidsluYfirlitType" },
    { "profun", kProfun, "svarType", "SvarType" },
    { "stadfestaskjal", kStadfestaskjal, "svarType", "SvarType" },
    { "faskjolgreidslu", kFaskjolgreidslu, "faSkjolGreidsluType", "FaSkjolGreidsluType" },
} };
} // namespace

std::span<const OperationDef> operations() { return kOperations; }

const OperationDef *findOperation(const QString &name)
{
    // A linear, case-sensitive search by exact name over the seven entries.
    for (const OperationDef &op : kOperations)
        if (name == QLatin1String(op.name))
            return &op;
    return nullptr;
}

QByteArray serviceDescription()
{
    // Registration comes first on every call, since a static library's resource cannot be opened
    // until it is registered.
    initTlkResource();
    QFile f(QStringLiteral(":/insurer/tlk.wsdl"));
    // An unreadable resource gives an empty array, which callers cannot tell from an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace glimra::tlk
