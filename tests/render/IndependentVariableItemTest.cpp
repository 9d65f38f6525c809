// The held value of a variable with ten thousand values: the keyboard steps it one value or a
// page at a time, and a typed value holds the nearest of the variable's values.
#include "render/IndependentVariableItem.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace sorvane {
namespace {

IndependentVariableChoice tenThousandValues() {
    return {"/Field/rate", 1.0f, 0.5f, 10000, Held, 1.0f};
}

TEST(IndependentVariableItem, KeysStepOneValueOrATwentiethOfThem) {
    IndependentVariableItem item(tenThousandValues());
    QSignalSpy changed(&item, &IndependentVariableItem::heldValueChanged);
    QSlider* slider = item.valueSlider();
    EXPECT_EQ(slider->maximum(), 9999);
    EXPECT_EQ(slider->value(), 0);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(item.heldIndex(), 1u);
    EXPECT_FLOAT_EQ(item.heldValue(), 1.5f);
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(item.heldIndex(), 501u);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(item.heldIndex(), 9999u);
    EXPECT_EQ(item.valueField()->text(), "5000.5");
    EXPECT_EQ(changed.count(), 3);
}

TEST(IndependentVariableItem, ATypedValueHoldsTheNearestValueAndNonsenseIsUndone) {
    IndependentVariableItem item(tenThousandValues());
    QSignalSpy changed(&item, &IndependentVariableItem::heldValueChanged);
    QLineEdit* field = item.valueField();
    EXPECT_FALSE(field->isReadOnly());
    const struct {
        const char* typed;
        uint32_t index;
        const char* shown;
    } cases[] = {
        {"2500.2", 4998, "2500"}, {"2500.3", 4999, "2500.5"}, {"-40", 0, "1"},
        {"1e9", 9999, "5000.5"},  {"lots", 9999, "5000.5"},   {"", 9999, "5000.5"},
    };
    for (const auto& c : cases) {
        field->setText(QString::fromLatin1(c.typed));
        emit field->editingFinished();
        EXPECT_EQ(item.heldIndex(), c.index) << c.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Each new value re-plots once; nonsense and the same value again do not.
    EXPECT_EQ(changed.count(), 4);
}

} // namespace
} // namespace sorvane
