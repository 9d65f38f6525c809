// Output and variable names on the plot tab: shortened, they keep their last names, and the
// whole name is in the tooltip.
#include "render/DependentVariableItem.h"
#include "render/ElidedLabel.h"
#include "render/IndependentVariableItem.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(VariableNames, AShortenedNameKeepsItsEndAndTheWholeIsInTheTooltip) {
    const QString longName = QStringLiteral("World/Field/Crop/Canopy/Leaves/biomass_per_square_m");
    const QString usual = QStringLiteral("World/Pump/pressure");
    DependentVariableChoice output{longName, {1, 0, 0}, true, 1.0f};
    IndependentVariableChoice variable;
    variable.name = longName;
    variable.count = 3;
    QWidget column;
    DependentVariableItem dependent(output, &column);
    IndependentVariableItem independent(variable, &column);
    for (QWidget* item : {static_cast<QWidget*>(&dependent), static_cast<QWidget*>(&independent)}) {
        auto* label = item->findChild<ElidedLabel*>(QStringLiteral("nameLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), longName);
        EXPECT_EQ(label->toolTip(), longName);
        const QFontMetrics metrics = label->fontMetrics();
        const QString shown = metrics.elidedText(longName, label->elideMode(), 200);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("Leaves/biomass_per_square_m")))
            << shown.toStdString();
        EXPECT_FALSE(shown.startsWith(QStringLiteral("World"))) << "cut at the start";
        // The usual three-level path fits the room the plot tab's column gives it.
        EXPECT_LE(metrics.horizontalAdvance(usual), 200);
    }
}

} // namespace
} // namespace sorvane
