#include "engine/ExpressionEvaluator.h"

#include "engine/EngineError.h"

#include <muParser.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvane {
namespace {

const QStringList& timeVariables() {
    static const QStringList names{QStringLiteral("day"), QStringLiteral("t"),
                                   QStringLiteral("dt")};
    return names;
}

// muparser's identifiers: a letter or underscore, then letters, digits and underscores. Checked
// by hand, as instances are made on many threads at once.
bool isIdentifier(const QString& name) {
    const auto letter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    if (name.isEmpty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

// The library's own _pi and _e carry a dozen digits, and its rint rounds halves up: formulas get
// the double-precision constants and C's rint, which rounds halves to even.
double roundHalfToEven(double value) {
    return std::nearbyint(value);
}

void defineNumbers(mu::Parser& parser) {
    parser.DefineConst("_pi", std::numbers::pi);
    parser.DefineConst("_e", std::numbers::e);
    parser.DefineFun("rint", roundHalfToEven);
}

QString parserMessage(const mu::Parser::exception_type& e) {
    return QString::fromStdString(e.GetMsg());
}

// Why a formula cannot be evaluated, in the user's words where the parser's are obscure: a name
// it does not know is named, with the names it can use ("Unexpected token "ratee" found at
// position 4" says neither).
QString formulaProblem(const mu::Parser::exception_type& e, const QString& expression,
                       const QStringList& names) {
    QString unknown = QString::fromStdString(e.GetToken()).trimmed();
    // An unknown function, "sine(rate)", is met as a parenthesis the parser did not expect
    // after a name it took for nothing.
    if (e.GetCode() == mu::ecUNEXPECTED_PARENS && e.GetPos() > 0 &&
        e.GetPos() <= expression.size()) {
        qsizetype start = e.GetPos();
        while (start > 0 && (expression[start - 1].isLetterOrNumber() ||
                             expression[start - 1] == QLatin1Char('_')))
            --start;
        unknown = expression.mid(start, e.GetPos() - start);
    } else if (e.GetCode() != mu::ecUNASSIGNABLE_TOKEN) {
        unknown.clear();
    }
    if (isIdentifier(unknown) && !names.contains(unknown))
        return QStringLiteral("\"%1\" is not a name this formula knows; it can use %2, and "
                              "functions such as sin, exp, min and max")
            .arg(unknown, names.join(QStringLiteral(", ")));
    return parserMessage(e);
}

// An expression as an error line quotes it: a long one by its head and its length, so that one
// line stays one line.
QString quotedExpression(const QString& expression) {
    constexpr qsizetype head = 80;
    if (expression.size() <= head)
        return QStringLiteral("\"%1\"").arg(expression);
    return QStringLiteral("\"%1…\" (%2 characters)")
        .arg(expression.left(head))
        .arg(expression.size());
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator(const ComponentDefinition& component)
    : inputValues_(component.inputs.size(), 0.0) {
    QSet<QString> seen;
    for (const PortDefinition& input : component.inputs) {
        if (timeVariables().contains(input.name))
            throw EngineError(QStringLiteral("the input %1 is named like the time variable "
                                             "\"%2\"; rename it")
                                  .arg(input.path, input.name));
        if (seen.contains(input.name))
            throw EngineError(QStringLiteral("the component %1 has two inputs named \"%2\"")
                                  .arg(component.path, input.name));
        seen.insert(input.name);
    }
    bool readsT = false;
    bool comparedDayOnly = true;
    for (const PortDefinition& output : component.outputs) {
        const QString expression = output.attributes.value(QStringLiteral("expression")).toString();
        if (expression.trimmed().isEmpty())
            throw EngineError(
                QStringLiteral("the output %1 has no \"expression\"").arg(output.path));
        auto parser = std::make_unique<mu::Parser>();
        // The names this formula may use: its component's inputs, then the clock's.
        QStringList names;
        try {
            defineNumbers(*parser);
            parser->DefineVar("day", &day_);
            parser->DefineVar("t", &t_);
            parser->DefineVar("dt", &dt_);
            for (std::size_t i = 0; i < component.inputs.size(); ++i) {
                const QString& name = component.inputs[i].name;
                // An input whose name no formula can spell is simply not offered to formulas.
                if (isIdentifier(name)) {
                    parser->DefineVar(name.toStdString(), &inputValues_[i]);
                    if (!names.contains(name))
                        names.append(name);
                }
            }
            names << timeVariables();
            parser->SetExpr(expression.toStdString());
            for (const auto& [name, address] : parser->GetUsedVar()) {
                readsTheClock_ = readsTheClock_ || address == &day_ || address == &t_;
                readsT = readsT || address == &t_;
            }
            parser->Eval(); // compiles now, so a bad formula fails before any run starts
        } catch (const mu::Parser::exception_type& e) {
            throw EngineError(QStringLiteral("the expression %1 of %2 is not a formula the "
                                             "engine can evaluate: %3")
                                  .arg(quotedExpression(expression), output.path,
                                       formulaProblem(e, expression, names)));
        }
        if (const std::optional<ClockComparisons> comparisons =
                ClockComparisons::of(*parser, &day_))
            dayComparisons_.add(*comparisons);
        else
            comparedDayOnly = false;
        programs_.push_back(FormulaProgram::from(*parser));
        formulas_.push_back(std::move(parser));
        outputPaths_.push_back(output.path);
    }
    if (std::all_of(programs_.begin(), programs_.end(), [](const auto& p) { return bool(p); })) {
        for (const std::optional<FormulaProgram>& program : programs_)
            allPrograms_.push_back(&*program);
    }
    // Only formulas the engine runs itself, whose every token it knows.
    holdsForAWhile_ = readsTheClock_ && !readsT && comparedDayOnly && !allPrograms_.empty();
}

ExpressionEvaluator::~ExpressionEvaluator() = default;

void ExpressionEvaluator::setClock(const StepTime& time) {
    day_ = time.day;
    t_ = time.t;
    dt_ = time.dt;
    if (holdsForAWhile_)
        heldThrough_ = dayComparisons_.sameThrough(time.day);
}

template <class Put> void ExpressionEvaluator::runFormulas(const StepTime& time, Put put) {
    setClock(time);
    for (std::size_t i = 0; i < formulas_.size(); ++i) {
        if (programs_[i]) {
            put(i, programs_[i]->evaluate());
            continue;
        }
        try {
            put(i, formulas_[i]->Eval());
        } catch (const mu::Parser::exception_type& e) {
            throw EngineError(QStringLiteral("the expression of %1 failed on day %2: %3")
                                  .arg(outputPaths_[i])
                                  .arg(time.day)
                                  .arg(parserMessage(e)));
        }
    }
}

void ExpressionEvaluator::evaluate(std::span<const double> inputs, std::span<double> outputs,
                                   std::span<double>, const StepTime& time, const CellPlace&) {
    std::copy(inputs.begin(), inputs.end(), inputValues_.begin());
    runFormulas(time, [&](std::size_t i, double value) { outputs[i] = value; });
}

void ExpressionEvaluator::evaluateInPlace(const CellPorts& ports, std::span<double>,
                                          const StepTime& time, const CellPlace&) {
    for (std::size_t i = 0; i < inputValues_.size(); ++i)
        inputValues_[i] = ports.input(i);
    if (allPrograms_.size() == 1) {
        // The usual component of one formula: nothing to keep across the formula but its port.
        setClock(time);
        ports.output(0) = allPrograms_.front()->evaluate();
        return;
    }
    if (allPrograms_.empty()) {
        runFormulas(time, [&](std::size_t i, double value) { ports.output(i) = value; });
        return;
    }
    setClock(time);
    for (std::size_t i = 0; i < allPrograms_.size(); ++i)
        ports.output(i) = allPrograms_[i]->evaluate();
}

} // namespace sorvane
