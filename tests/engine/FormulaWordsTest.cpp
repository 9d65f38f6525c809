// A formula's mistakes said in the user's words.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace sorvane::test;

namespace {

TEST(FormulaWords, ANameTheFormulaDoesNotKnowIsNamedWithTheNamesItCanUse) {
    struct Case {
        const char* expression;
        const char* said;
    };
    // The inputs defined below, rate and level, lead the list of usable names, so renaming them
    // means changing these texts. The second case shows that an unknown function is reported like
    // an unknown variable.
    const Case cases[] = {
        {"2 * ratee + day", "\"ratee\" is not a name this formula knows; it can use rate, level, "
                            "day, t, dt, and functions such as sin, exp, min and max"},
        {"sine(rate)", "\"sine\" is not a name this formula knows; it can use rate, level, day, "
                       "t, dt, and functions such as sin, exp, min and max"},
        // Other mistakes keep the parser's own account.
        {"2 * (rate", "Missing parenthesis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EngineScratch scratch;
        ModelText model;
        model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("p"), QStringLiteral("Pump"),
                        {{QStringLiteral("rate"), QStringLiteral("0.3")},
                         {QStringLiteral("level"), QStringLiteral("1")}},
                        {recorded(QStringLiteral("flow"), QString::fromLatin1(c.expression))});
        const TarnelRun run = scratch.run(model, SimulationText{});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList errors = run.errorLines();
        // Asserted rather than expected, since errors[0] is read next. It also demands that one
        // mistake gives one error line.
        ASSERT_EQ(errors.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Tarnel: error: the expression \"")))
            << errors[0].toStdString();
        // Only a part is compared because the line first quotes the expression; the prefix was
        // checked just above.
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(c.said))) << errors[0].toStdString();
    }
}

} // namespace
