// What the booking dialog and the waiting list take from typed or stored text: a typed name finds
// patients through bound values only, and the waiting list texts the number the row shows.
#include "diaryfixture.h"

#include "diary/bookingchoice.h"
#include "patients/search.h"

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

TEST(WaitingListSms, TheNumberTheRowShows)
{
    struct Case {
        const char *phones;
        bool hyphen;
        const char *want;
    };
    const Case cases[] = {
        { "6901234 / 5551234 / 5101234", true, "690-1234" },
        { "6901234 / 5551234 / 5101234", false, "690 1234" },
        { "M: 690 1234 / F: 555 1234", true, "690-1234" },
        { "+354 690 1234 / 5551234", true, "690-1234" }, // never "003-5469"
        { "00354 6901234", true, "690-1234" },
        { "+3546901234", false, "690 1234" },
        { " / 5551234 / ", true, "555-1234" }, // no mobile: the first number there is
        { "+45 1234 5678", true, "004512345678" }, // another country's number, whole
        { "", true, "" },
        { " /  / ", true, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phones);
        EXPECT_EQ(waitingListSmsNumber(QString::fromUtf8(c.phones), c.hyphen), QString::fromUtf8(c.want));
    }
}

using BookingChoice = DiaryStoreTest;

TEST_P(BookingChoice, ATypedNameIsOnlyEverAValue)
{
    const int obrien = addPatient(QStringLiteral("O'Brien Jón"));
    const int anna = addPatient(QStringLiteral("Anna Jónsdóttir"));
    addPatient(QStringLiteral("Óli Ólafsson"));
    struct Case {
        const char *typed;
        QList<int> want;
    };
    const Case cases[] = {
        { "O'Brien", { obrien } },
        { "o'brien", { obrien } }, // letter case does not matter
        { "Anna", { anna } },
        { "' OR '1'='1", {} }, // a quote cannot open the filter
        { "Anna' OR name > '", {} },
        { "%", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const PatientChoice choice = patientChoice(QString::fromUtf8(c.typed));
        const SearchResult found = HefjaLeitR(data(), choice.filter, choice.rangeStart, choice.rangeEnd);
        EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
        QList<int> numbers;
        for (const PatientRow &r : found.rows)
            numbers << r.number;
        if (found.count == 1 && numbers.isEmpty())
            numbers << found.single;
        EXPECT_EQ(numbers, c.want);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BookingChoice, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
