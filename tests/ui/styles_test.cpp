#include "ui/styles.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/ui/support/ui_sources.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// One rule of the application's sheet.
struct Rule
{
    int line = 0;          ///< 1-based line of APP_QSS
    QString selector;      ///< as written: "QPushButton[primary=\"true\"]:hover"
    QString declarations;  ///< "background: #076d65; border-color: #076d65;"
    QStringList selectors; ///< the comma-separated parts of `selector`
};

/// The rules of APP_QSS, one a line; a line that is not one rule fails the test.
std::vector<Rule> sheet_rules()
{
    static const QRegularExpression rule(QStringLiteral("^(.+) \\{ ([^{}]+;) \\}$"));
    std::vector<Rule> rules;
    const QStringList lines = QString::fromUtf8(APP_QSS).split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const auto match = rule.match(lines[index]);
        if (!match.hasMatch()) {
            ADD_FAILURE() << "line " << index + 1 << " is not one rule: " << lines[index].toStdString();
            continue;
        }
        QStringList selectors = match.captured(1).split(QLatin1Char(','));
        for (QString& part : selectors)
            part = part.trimmed();
        rules.push_back({index + 1, match.captured(1), match.captured(2), selectors});
    }
    return rules;
}

const Rule* rule_for(const std::vector<Rule>& rules, const char* selector)
{
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [selector](const Rule& rule) { return rule.selector == QLatin1String(selector); });
    return found == rules.end() ? nullptr : &*found;
}

QSet<QString> captures(const QString& text, const QRegularExpression& pattern)
{
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

const QRegularExpression& id_selector()
{
    static const QRegularExpression pattern(QStringLiteral("#(\\w+)"));
    return pattern;
}

const QRegularExpression& property_selector()
{
    static const QRegularExpression pattern(QStringLiteral("\\[(\\w+)=\"true\"\\]"));
    return pattern;
}

// ---- the style roles the code gives -------------------------------------------------------

/// What ui/ writes about style roles. A widget takes a role by object name or by a dynamic
/// property set to true, either in place (setObjectName("muted"), setProperty("card", true))
/// or through a helper that passes one of its const char* parameters on
/// (role_label(text, "eyebrow", parent)).
struct CodeRoles
{
    QSet<QString> names;       ///< object names given
    QSet<QString> properties;  ///< properties set to true
    QSet<QString> lookups;     ///< object names the code finds widgets by (findChild), not roles
    QSet<QString> sheet_names; ///< object names that a sheet of ui/ besides APP_QSS styles
    QSet<QString> sheet_properties;
    QStringList unresolved; ///< role arguments that are neither a literal nor nullptr
    QString code;           ///< all the code, for telling which widget types it uses
};

/// A helper function whose parameter `index` is a role of kind `property` (or a name).
struct RoleParameter
{
    QString function;
    int index = 0;
    bool property = false;
};

/// The name and parameter names of the function definition that precedes `at`.
std::pair<QString, QStringList> enclosing_function(const QString& code, qsizetype at)
{
    static const QRegularExpression header(QStringLiteral("\\b(\\w+)\\s*\\(([^()]*)\\)\\s*(?:const\\s*)?\\{"));
    static const QRegularExpression default_value(QStringLiteral("=.*$"));
    static const QRegularExpression last_word(QStringLiteral("(\\w+)\\s*$"));
    static const QStringList keywords{"if", "for", "while", "switch", "catch"};
    QRegularExpressionMatch found;
    for (auto it = header.globalMatch(code.left(at)); it.hasNext();) {
        const auto match = it.next();
        if (!keywords.contains(match.captured(1)))
            found = match;
    }
    QStringList parameters;
    for (QString parameter : found.captured(2).split(QLatin1Char(','))) {
        parameter.remove(default_value);
        parameters << last_word.match(parameter).captured(1);
    }
    return {found.captured(1), parameters};
}

/// Records the role that argument `role` of a setObjectName/setProperty call at `at` gives:
/// a literal, or a parameter of the enclosing helper (returned, to be resolved at its calls).
std::optional<RoleParameter> take_role(const test::SourceFile& file, qsizetype at, const QString& role, bool property,
                                       CodeRoles& roles)
{
    static const QRegularExpression converted(
        QStringLiteral("^(?:QString::fromLatin1|QString::fromUtf8)\\((\\w+)\\)$|^(\\w+)$"));
    if (const QString value = test::literal_value(role); !value.isNull()) {
        (property ? roles.properties : roles.names).insert(value);
        return std::nullopt;
    }
    const auto match = converted.match(role);
    const QString parameter = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    const auto [function, parameters] = enclosing_function(file.code, at);
    if (!parameter.isEmpty() && parameters.contains(parameter))
        return RoleParameter{function, static_cast<int>(parameters.indexOf(parameter)), property};
    roles.unresolved << test::where(file, at) + QStringLiteral(": ") + role;
    return std::nullopt;
}

/// The roles passed at every call of a role helper.
void resolve_calls(const std::vector<test::SourceFile>& files, const RoleParameter& helper, CodeRoles& roles)
{
    // A parameter of the definition or of a declaration: a type, then a name.
    static const QRegularExpression declared(
        QStringLiteral("^(?:const\\s+)?[\\w:<>]+\\s*[*&]*\\s*\\b\\w+\\s*(?:=.*)?$"));
    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(helper.function));
    for (const test::SourceFile& file : files) {
        for (auto it = call.globalMatch(file.code); it.hasNext();) {
            const auto match = it.next();
            const QStringList arguments = test::call_arguments(file.code, match.capturedEnd() - 1);
            if (arguments.size() <= helper.index || arguments[helper.index].contains(declared))
                continue; // the definition or a declaration, or a call that leaves the role out
            const QString& role = arguments[helper.index];
            if (role == QLatin1String("nullptr"))
                continue;
            if (const QString value = test::literal_value(role); !value.isNull())
                (helper.property ? roles.properties : roles.names).insert(value);
            else
                roles.unresolved << test::where(file, match.capturedStart()) + QStringLiteral(": ") + role;
        }
    }
}

CodeRoles code_roles()
{
    static const QRegularExpression setter(QStringLiteral("\\b(setObjectName|setProperty)\\s*\\("));
    static const QRegularExpression lookup(QStringLiteral("\\bfindChild(?:ren)?\\s*<[^>]*>\\s*\\("));
    CodeRoles roles;
    std::vector<test::SourceFile> files = test::ui_sources();
    // The application's sheet itself, with the font names, is what is checked against.
    const auto is_sheet = [](const test::SourceFile& file) { return file.name == QLatin1String("ui/styles.cpp"); };
    files.erase(std::remove_if(files.begin(), files.end(), is_sheet), files.end());
    std::vector<RoleParameter> helpers;
    for (const test::SourceFile& file : files) {
        roles.code += file.code;
        for (auto it = setter.globalMatch(file.code); it.hasNext();) {
            const auto match = it.next();
            const QStringList arguments = test::call_arguments(file.code, match.capturedEnd() - 1);
            const bool property = match.captured(1) == QLatin1String("setProperty");
            if (arguments.isEmpty() || (property && (arguments.size() != 2 || arguments[1] != QLatin1String("true"))))
                continue; // a property that holds data, not a role
            if (auto helper = take_role(file, match.capturedStart(), arguments[0], property, roles))
                helpers.push_back(*helper);
        }
        for (auto it = lookup.globalMatch(file.code); it.hasNext();) {
            const QStringList arguments = test::call_arguments(file.code, it.next().capturedEnd() - 1);
            if (!arguments.isEmpty() && !test::literal_value(arguments[0]).isNull())
                roles.lookups.insert(test::literal_value(arguments[0]));
        }
        for (const test::Literal& literal : test::literals(file)) {
            if (!literal.text.contains(QLatin1Char('{')))
                continue;
            for (const QString& part : literal.text.split(QLatin1Char('}'))) {
                const QString selectors = part.section(QLatin1Char('{'), 0, 0);
                roles.sheet_names.unite(captures(selectors, id_selector()));
                roles.sheet_properties.unite(captures(selectors, property_selector()));
            }
        }
    }
    for (const RoleParameter& helper : helpers)
        resolve_calls(files, helper, roles);
    return roles;
}

TEST(StyleRoles, EveryRoleTheCodeGivesHasARule)
{
    const CodeRoles roles = code_roles();
    ASSERT_FALSE(roles.names.isEmpty());
    ASSERT_FALSE(roles.properties.isEmpty());
    EXPECT_TRUE(roles.unresolved.isEmpty()) << "roles this test cannot read:\n"
                                            << roles.unresolved.join(QLatin1Char('\n')).toStdString();
    QSet<QString> sheet_names = roles.sheet_names;
    QSet<QString> sheet_properties = roles.sheet_properties;
    for (const Rule& rule : sheet_rules()) {
        sheet_names.unite(captures(rule.selector, id_selector()));
        sheet_properties.unite(captures(rule.selector, property_selector()));
    }
    for (const QString& name : roles.names) {
        if (!roles.lookups.contains(name)) {
            EXPECT_TRUE(sheet_names.contains(name)) << "no rule for #" << name.toStdString();
        }
    }
    for (const QString& property : roles.properties)
        EXPECT_TRUE(sheet_properties.contains(property)) << "no rule for [" << property.toStdString() << "=\"true\"]";
}

TEST(StyleRoles, EveryRuleOfTheSheetIsUsed)
{
    static const QRegularExpression type(QStringLiteral("\\b(Q\\w+)"));
    const CodeRoles roles = code_roles();
    QSet<QString> unused_properties;
    for (const Rule& rule : sheet_rules()) {
        for (const QString& name : captures(rule.selector, id_selector()))
            EXPECT_TRUE(roles.names.contains(name)) << rule.selector.toStdString() << ": no widget is named so";
        for (const QString& property : captures(rule.selector, property_selector())) {
            if (!roles.properties.contains(property))
                unused_properties.insert(property);
        }
        for (const QString& widget_type : captures(rule.selector, type)) {
            // Tool tips are no widgets of the code's own: the code only sets their texts.
            const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(widget_type));
            const bool used = widget_type == QLatin1String("QToolTip")
                                  ? roles.code.contains(QLatin1String("setToolTip("))
                                  : roles.code.contains(named);
            EXPECT_TRUE(used) << rule.selector.toStdString() << ": ui/ has no " << widget_type.toStdString();
        }
    }
    EXPECT_EQ(unused_properties, QSet<QString>()) << "properties of the sheet that no widget is given";
}

/// The widget type, class-level selector count (attributes and pseudo-states) and id count
/// of a selector part such as "QPushButton[nav=\"true\"]:hover"; no type for others.
struct Specificity
{
    QString type;
    int classes = 0;
    int ids = 0;
    bool role = false; ///< selects by object name or property
};

Specificity specificity_of(const QString& selector)
{
    static const QRegularExpression compound(QStringLiteral("^(Q\\w+)((?:\\[\\w+=\"true\"\\]|#\\w+|:[a-z-]+)*)$"));
    static const QRegularExpression attribute_or_state(QStringLiteral("\\[\\w+=\"true\"\\]|(?<!:):[a-z-]+"));
    const auto match = compound.match(selector);
    if (!match.hasMatch())
        return {};
    Specificity result{match.captured(1)};
    const QString rest = match.captured(2);
    result.ids = static_cast<int>(rest.count(QLatin1Char('#')));
    for (auto it = attribute_or_state.globalMatch(rest); it.hasNext(); it.next())
        ++result.classes;
    result.role = result.ids > 0 || rest.contains(QLatin1Char('['));
    return result;
}

TEST(AppStyleSheet, RoleRulesFollowTheStateRulesOfTheirType)
{
    // Equally specific rules apply in order: a widget with a role keeps its role's look in
    // the states that the role does not restyle (a primary button under the mouse stays
    // primary) only when the role's rule comes later.
    const std::vector<Rule> rules = sheet_rules();
    int pairs = 0;
    for (const Rule& state_rule : rules) {
        for (const Rule& role_rule : rules) {
            for (const QString& state_part : state_rule.selectors) {
                for (const QString& role_part : role_rule.selectors) {
                    const Specificity state = specificity_of(state_part);
                    const Specificity role = specificity_of(role_part);
                    if (state.type.isEmpty() || state.role || !role.role || state.type != role.type || role.ids > 0 ||
                        state.classes != role.classes)
                        continue;
                    ++pairs;
                    EXPECT_LT(state_rule.line, role_rule.line)
                        << state_part.toStdString() << " must come before " << role_part.toStdString();
                }
            }
        }
    }
    EXPECT_GT(pairs, 0) << "no equally specific state and role rules: the check found nothing to compare";
}

TEST(AppStyleSheet, KeepsTheBaseFontTheBrandWeightAndTheBarHeight)
{
    const std::vector<Rule> rules = sheet_rules();
    const Rule* all = rule_for(rules, "*");
    const Rule* brand = rule_for(rules, "QLabel#brand");
    const Rule* bar = rule_for(rules, "QProgressBar");
    ASSERT_TRUE(all && brand && bar);
    EXPECT_TRUE(
        all->declarations.contains(QStringLiteral("font-family: \"Segoe UI\"; font-size: 13px; color: #172033;")));
    EXPECT_TRUE(brand->declarations.contains(QStringLiteral("font-weight: 750;")));
    EXPECT_TRUE(bar->declarations.contains(QStringLiteral("min-height: 9px; max-height: 9px;")));
}

/// Installs the sheet for one test and takes it away again.
class StyledTest : public ::testing::Test
{
protected:
    void SetUp() override { qApp->setStyleSheet(QString::fromUtf8(APP_QSS)); }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    static QColor centre_colour(QWidget* widget)
    {
        widget->ensurePolished();
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() / 2, 3);
    }
};

TEST_F(StyledTest, CheckedNavButtonStaysTealUnderTheMouse)
{
    QWidget holder;
    auto* button = new QPushButton(QStringLiteral("      "), &holder);
    button->setProperty("nav", true);
    button->setCheckable(true);
    button->setChecked(true);
    button->resize(180, 40);
    button->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(centre_colour(button), QColor(0x08, 0x7f, 0x75));
}

TEST_F(StyledTest, DisabledPrimaryButtonTakesItsOwnGrey)
{
    QWidget holder;
    auto* button = new QPushButton(QStringLiteral("      "), &holder);
    button->setProperty("primary", true);
    button->setEnabled(false);
    button->resize(180, 40);
    EXPECT_EQ(centre_colour(button), QColor(0xdf, 0xe4, 0xea));
}

TEST_F(StyledTest, ProgressBarsAreNinePixelsHigh)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* bar = new QProgressBar(&holder);
    layout->addWidget(bar);
    holder.resize(300, 200);
    holder.show();
    layout->activate();
    EXPECT_EQ(bar->height(), 9);
}

TEST_F(StyledTest, RoleNamesApplyOnlyToTheirWidgetType)
{
    QWidget holder;
    auto* muted_button = new QPushButton(QStringLiteral("Aplicar"), &holder);
    muted_button->setObjectName(QStringLiteral("muted"));
    auto* muted_label = new QLabel(QStringLiteral("Aplicar"), &holder);
    muted_label->setObjectName(QStringLiteral("muted"));
    muted_button->ensurePolished();
    muted_label->ensurePolished();
    EXPECT_EQ(muted_label->palette().color(QPalette::WindowText), QColor(0x68, 0x75, 0x8d));
    EXPECT_EQ(muted_button->palette().color(QPalette::ButtonText), QColor(0x25, 0x30, 0x47));
}

TEST_F(StyledTest, FocusedFieldKeepsItsTextInPlace)
{
    // 1 px border + 9/11 px padding unfocused, 2 px border + 8/10 px padding focused.
    QWidget holder;
    auto* edit = new QLineEdit(&holder);
    auto* other = new QLineEdit(&holder);
    other->move(0, 60);
    holder.show();
    QApplication::setActiveWindow(&holder);
    other->setFocus();
    const QSize before = edit->sizeHint();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->sizeHint(), before);
}

/// Whether the selector part `part` (a type, an optional "." for that exact class, then ids
/// and properties) selects `widget`, as Qt matches it.
bool selects(const QString& part, const QWidget* widget)
{
    static const QRegularExpression compound(
        QStringLiteral("^(\\.?)(Q\\w+)((?:\\[\\w+=\"true\"\\]|#\\w+)*)(?::[a-z-:]+)?$"));
    const auto match = compound.match(part);
    if (!match.hasMatch())
        return false; // descendant and sub-control selectors: not a widget's own rule
    const QByteArray type = match.captured(2).toLatin1();
    const bool exact = !match.captured(1).isEmpty();
    if (exact ? QByteArray(widget->metaObject()->className()) != type : !widget->inherits(type.constData()))
        return false;
    for (const QString& name : captures(match.captured(3), id_selector())) {
        if (widget->objectName() != name)
            return false;
    }
    for (const QString& property : captures(match.captured(3), property_selector())) {
        if (!widget->property(property.toLatin1().constData()).toBool())
            return false;
    }
    return true;
}

TEST_F(StyledTest, NoRoleRuleReachesTheWidgetsOfQtsFileDialog)
{
    // Qt's own dialog names its places panel "sidebar", a list view: our dark sidebar's
    // rule must not paint it, nor any other role rule reach one of its widgets.
    QFileDialog dialog(nullptr, QStringLiteral("x"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(720, 460);
    dialog.show();
    QApplication::processEvents();
    const QList<QWidget*> widgets = dialog.findChildren<QWidget*>();
    ASSERT_GT(widgets.size(), 10);
    int role_parts = 0;
    for (const Rule& rule : sheet_rules()) {
        for (const QString& part : rule.selectors) {
            if (!part.contains(QLatin1Char('#')) && !part.contains(QLatin1Char('[')))
                continue;
            ++role_parts;
            for (QWidget* widget : widgets)
                EXPECT_FALSE(selects(part, widget))
                    << part.toStdString() << " reaches the dialog's " << widget->metaObject()->className() << " "
                    << widget->objectName().toStdString();
        }
    }
    EXPECT_GT(role_parts, 10);

    auto* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr) << "the dialog's places panel is no longer named so: the check above proves less";
    const QImage image = places->grab().toImage();
    int navy = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            navy += image.pixelColor(x, y) == QColor(0x17, 0x20, 0x33) ? 1 : 0;
    }
    EXPECT_LT(navy, image.width() * image.height() / 40) << "the places panel is painted in the sidebar's navy";
    dialog.hide();
}

/// A control of the window, set up in one of its looks.
struct ControlCase
{
    const char* name;
    QWidget* (*make)(QWidget* parent);
};

QPushButton* role_button(QWidget* parent, const char* role, bool checked = false)
{
    auto* button = new QPushButton(QStringLiteral("Aplicar cambios"), parent);
    if (role != nullptr)
        button->setProperty(role, true);
    button->setCheckable(checked);
    button->setChecked(checked);
    return button;
}

const ControlCase CONTROL_CASES[] = {
    {"plain_button", [](QWidget* p) -> QWidget* { return role_button(p, nullptr); }},
    {"primary_button", [](QWidget* p) -> QWidget* { return role_button(p, "primary"); }},
    {"danger_button", [](QWidget* p) -> QWidget* { return role_button(p, "danger"); }},
    {"ghost_button", [](QWidget* p) -> QWidget* { return role_button(p, "ghost"); }},
    {"section_button", [](QWidget* p) -> QWidget* { return role_button(p, "nav"); }},
    {"checked_section_button", [](QWidget* p) -> QWidget* { return role_button(p, "nav", true); }},
    {"tool_card", [](QWidget* p) -> QWidget* { return role_button(p, "toolCard"); }},
    {"line_edit", [](QWidget* p) -> QWidget* { return new QLineEdit(QStringLiteral("/home/ana/Fotos"), p); }},
    {"combo_box",
     [](QWidget* p) -> QWidget* {
         auto* combo = new QComboBox(p);
         combo->addItem(QStringLiteral("Prefijo"));
         return combo;
     }},
    {"spin_box",
     [](QWidget* p) -> QWidget* {
         auto* spin = new QSpinBox(p);
         spin->setValue(42);
         return spin;
     }},
    {"check_box", [](QWidget* p) -> QWidget* { return new QCheckBox(QStringLiteral("Búsqueda recursiva"), p); }},
    {"radio_button", [](QWidget* p) -> QWidget* { return new QRadioButton(QStringLiteral("Por extensión"), p); }},
};

void PrintTo(const ControlCase& control, std::ostream* out)
{
    *out << control.name;
}

class DisabledLookTest : public ::testing::TestWithParam<ControlCase>
{
protected:
    void SetUp() override { qApp->setStyleSheet(QString::fromUtf8(APP_QSS)); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_P(DisabledLookTest, ADisabledControlLooksDifferentFromAnEnabledOne)
{
    QWidget holder;
    QWidget* control = GetParam().make(&holder);
    control->resize(control->sizeHint().expandedTo(QSize(200, 40)));
    control->ensurePolished();
    const QImage enabled = control->grab().toImage();
    control->setEnabled(false);
    const QImage disabled = control->grab().toImage();
    ASSERT_EQ(enabled.size(), disabled.size());
    int changed = 0;
    for (int y = 0; y < enabled.height(); ++y) {
        for (int x = 0; x < enabled.width(); ++x)
            changed += enabled.pixel(x, y) != disabled.pixel(x, y) ? 1 : 0;
    }
    // More than a few pixels: the text or the surface changes colour, not one stray edge.
    EXPECT_GT(changed, 40) << "pixels that differ between the enabled and the disabled look";
}

INSTANTIATE_TEST_SUITE_P(Controls, DisabledLookTest, ::testing::ValuesIn(CONTROL_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace brisolt
