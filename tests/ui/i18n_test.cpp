#include "ui/i18n.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/ui/isolated_home.h"

#include "tests/ui/support/ui_test_env.h"
#include "ui/app_info.h"

namespace brisolt {
namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

void forget_language()
{
    QSettings(q(ORG_NAME), q(APP_NAME)).remove(q(LANGUAGE_SETTING));
}

// ---- translate ---------------------------------------------------------------------

struct TranslateCase
{
    const char* name;
    const char* text;
    const char* code;
    const char* expected;
};

const TranslateCase TRANSLATE_CASES[] = {
    {"home_en", "Inicio", "en", "Home"},
    {"home_pt", "Inicio", "pt", "Início"},
    {"home_es", "Inicio", "es", "Inicio"},
    {"tool_card_two_lines",
     "Renombrar\nRenombra archivos en lotes con prefijos, sufijos o patrones.", "en",
     "Rename\nBatch rename files with prefixes, suffixes, or patterns."},
    {"empty_second_line_kept", "Inicio\n", "en", "Home\n"},
    {"empty_lines_between", "Inicio\n\nBuscar", "pt", "Início\n\nBuscar"},
    {"unknown_line_kept", "Informe mensual\nInicio", "en", "Informe mensual\nHome"},
    {"not_a_key_en", "Informe mensual", "en", "Informe mensual"},
    {"not_a_key_pt", "Informe mensual", "pt", "Informe mensual"},
    {"not_a_key_es", "Informe mensual", "es", "Informe mensual"},
    {"tools_heading_en", "Herramientas", "en", "Tools"},
    {"unknown_code", "Inicio", "fr", "Inicio"},
    {"empty_code", "Inicio", "", "Inicio"},
    {"lookup_is_case_exact", "inicio", "en", "inicio"},
    {"trailing_space_not_trimmed", "Inicio ", "en", "Inicio "},
    {"empty_text", "", "en", ""},
    {"field_label_colon_en", "Prefijo:", "en", "Prefix:"},
    {"field_label_colon_pt", "Modo de renombrado:", "pt", "Modo de renomeação:"},
    {"field_label_colon_es", "Carpeta de destino:", "es", "Carpeta de destino:"},
    {"colon_label_not_a_key", "Informe mensual:", "en", "Informe mensual:"},
    {"colon_label_beyond_core_list", "Tamaño máximo (MB):", "pt", "Tamanho máximo (MB):"},
    {"lone_colon", ":", "en", ":"},
    {"colon_then_space_not_a_label", "Prefijo: ", "en", "Prefijo: "},
    {"colon_labels_line_by_line", "Relleno:\nPatrón:", "en", "Padding:\nPattern:"},
    {"slogan_with_period_en", "Organiza tus archivos sin complicaciones.", "en",
     "Organize your files without the hassle."},
    {"slogan_with_period_pt", "Organiza tus archivos sin complicaciones.", "pt",
     "Organize seus arquivos sem complicações."},
    {"slogan_without_period_en", "Organiza tus archivos sin complicaciones", "en",
     "Organize your files without the hassle"},
    {"mode_item_pt", "Patrón personalizado", "pt", "Padrão personalizado"},
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase>
{
};

TEST_P(TranslateTest, GivesTheExpectedText)
{
    const TranslateCase& c = GetParam();
    EXPECT_EQ(translate(q(c.text), q(c.code)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslateTest, ::testing::ValuesIn(TRANSLATE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the tables ----------------------------------------------------------------------

// Every Spanish source text the interface is written with, grouped as the screens use
// them, plus the slogan with its final period (window title, sidebar, About).
const char* const KEYS[] = {
    "Inicio", "Renombrar", "Organizar", "Duplicados", "Almacenamiento", "Buscar",
    "TU ESPACIO DE ARCHIVOS", "Organiza tus archivos sin complicaciones",
    "Organiza tus archivos sin complicaciones.",
    "Elige una herramienta o suelta archivos para comenzar.",
    "Renombra archivos en lotes con prefijos, sufijos o patrones.",
    "Organiza archivos por extensión o categoría.", "Encuentra y elimina archivos duplicados.",
    "Analiza el uso de almacenamiento.", "Busca archivos por nombre o contenido.",
    "Busca archivos por nombre, extensión y tamaño.",
    "Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.",
    "Selecciona una carpeta de destino.",
    "No hay cambios: los archivos ya están en el destino seleccionado.",
    "Modo de renombrado", "Prefijo", "Sufijo", "Reemplazar texto", "Numeración",
    "Patrón personalizado", "Texto a buscar", "Texto de reemplazo", "Número inicial", "Relleno",
    "Patrón", "Vista previa", "Aplicar renombrado", "Sin archivos", "Agrega archivos para renombrar",
    "Original", "Nuevo nombre", "Archivos a renombrar",
    "Modo de organización", "Por extensión", "Por categoría", "Carpeta de destino",
    "Crear subcarpetas", "Elegir carpeta", "Aplicar organización", "Archivos a organizar", "Destino",
    "Buscar duplicados", "Carpeta a analizar", "Búsqueda recursiva", "Tamaño mínimo (bytes)",
    "Iniciar análisis", "Analizando…", "No se encontraron duplicados", "Grupos de duplicados",
    "Archivos duplicados", "Tamaño", "Hash", "Eliminar seleccionados", "Enviar a papelera",
    "Analizar almacenamiento", "Directorio a analizar", "Iniciar análisis de almacenamiento",
    "Total de archivos", "Espacio total", "Archivos más grandes", "Directorios vacíos", "Nombre",
    "Ruta",
    "Buscar archivos", "Directorio de búsqueda", "Patrón de nombre", "Extensión", "Tamaño mínimo",
    "Tamaño máximo", "Iniciar búsqueda", "Resultados", "No se encontraron archivos",
    "Elegir archivos", "Arrastra archivos aquí", "Limpiar", "Seleccionar todo", "Cancelar",
    "Cerrar", "Aceptar", "Aplicar", "Deshacer",
    "Error", "Completado", "Cancelado", "Preparando…", "Procesando", "Listo",
    "Acerca de", "Acerca de Brisolt Files", "Versión 1.0.0",
    "Una aplicación de escritorio para renombrar, organizar y encontrar duplicados.",
    "Operación", "Progreso", "Abrir carpeta", "Nueva operación", "Archivos procesados", "Errores",
    "Deshacer último", "Historial", "No hay operaciones para deshacer", "Operación deshecha",
    "No se pudo deshacer", "Confirmar eliminación", "¿Eliminar los archivos seleccionados?",
    "Esta acción no se puede deshacer.", "Archivos eliminados", "No se pudo eliminar",
    "Enviado a papelera",
    // Beyond the core list: further texts of the screens.
    "Herramientas", "o", "Abrir resultado", "Cancelando…", "Cancelando de forma segura…",
    "Analizando archivos", "Preparando análisis…", "Buscando elementos…", "Actividad reciente",
    "Los archivos y carpetas aparecerán aquí durante el análisis.", "Selecciona un directorio",
    "Selecciona una carpeta", "Selecciona una carpeta de destino", "Ej: foto_", "Ej: _editada",
    "Ej: *.jpg, foto*, report_??", "Ej: .jpg, .png (dejar vacío para todas)", "Reemplazar",
    "Tamaño mínimo (KB)", "Tamaño máximo (MB)", "Sin límite", "Directorios", "Categoría",
    "Archivos", "Uso relativo",
    "El historial no se puede guardar: se conserva solo mientras el programa está abierto.",
};

TEST(TranslationTables, HoldExactlyTheInterfaceKeysInEveryLanguage)
{
    QStringList expected;
    for (const char* key : KEYS)
        expected << q(key);
    expected.sort();
    ASSERT_EQ(expected.removeDuplicates(), 0) << "a key is listed twice above";

    for (const auto* table : {&EN, &PT}) {
        QStringList keys = table->keys();
        keys.sort();
        EXPECT_EQ(keys, expected);
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
    }
    EXPECT_EQ(table_for(QStringLiteral("en")), &EN);
    EXPECT_EQ(table_for(QStringLiteral("pt")), &PT);
    EXPECT_EQ(table_for(QStringLiteral("es")), nullptr);
    EXPECT_EQ(table_for(QStringLiteral("fr")), nullptr);
}

TEST(TranslationTables, KeepTheGivenWordingOfTellingRows)
{
    struct Row
    {
        const char* es;
        const char* en;
        const char* pt;
    };
    const Row rows[] = {
        {"Almacenamiento", "Storage", "Armazenamento"},
        {"TU ESPACIO DE ARCHIVOS", "YOUR FILE WORKSPACE", "SEU ESPAÇO DE ARQUIVOS"},
        {"Elige una herramienta o suelta archivos para comenzar.",
         "Choose a tool or drop files to get started.",
         "Escolha uma ferramenta ou solte arquivos para começar."},
        {"Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.",
         "Configure a valid change; empty, unchanged, or invalid names are skipped.",
         "Configure uma alteração válida; nomes vazios, inalterados ou inválidos são ignorados."},
        {"No hay cambios: los archivos ya están en el destino seleccionado.",
         "No changes: the files are already in the selected destination.",
         "Sem alterações: os arquivos já estão no destino selecionado."},
        {"Aplicar renombrado", "Apply rename", "Aplicar renomeação"},
        {"Aplicar organización", "Apply organization", "Aplicar organização"},
        {"Iniciar análisis de almacenamiento", "Start storage analysis",
         "Iniciar análise de armazenamento"},
        {"Iniciar búsqueda", "Start search", "Iniciar busca"},
        {"Eliminar seleccionados", "Delete selected", "Excluir selecionados"},
        {"Enviar a papelera", "Send to trash", "Enviar para lixeira"},
        {"Elegir archivos", "Choose files", "Escolher arquivos"},
        {"Elegir carpeta", "Choose folder", "Escolher pasta"},
        {"Arrastra archivos aquí", "Drop files here", "Arraste arquivos aqui"},
        {"Aceptar", "OK", "OK"},
        {"Deshacer último", "Undo last", "Desfazer último"},
        {"Acerca de", "About", "Sobre"},
        {"Nueva operación", "New operation", "Nova operação"},
        {"Analizando…", "Analyzing…", "Analisando…"},
        {"Completado", "Done", "Concluído"},
        {"Error", "Error", "Erro"},
        {"Listo", "Ready", "Pronto"},
        {"Acerca de Brisolt Files", "About Brisolt Files", "Sobre o Brisolt Files"},
        {"Versión 1.0.0", "Version 1.0.0", "Versão 1.0.0"},
        {"Una aplicación de escritorio para renombrar, organizar y encontrar duplicados.",
         "A desktop app for renaming, organizing, and finding duplicate files.",
         "Um aplicativo para renomear, organizar e encontrar arquivos duplicados."},
        {"Confirmar eliminación", "Confirm deletion", "Confirmar exclusão"},
        {"Esta acción no se puede deshacer.", "This action cannot be undone.",
         "Esta ação não pode ser desfeita."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EN.value(q(row.es)), q(row.en)) << row.es;
        EXPECT_EQ(PT.value(q(row.es)), q(row.pt)) << row.es;
    }
}

// ---- the saved language ----------------------------------------------------------------

class SavedLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { forget_language(); }
    void TearDown() override { forget_language(); }
};

TEST_F(SavedLanguageTest, DefaultsToSpanishAndKeepsWhatWasStored)
{
    EXPECT_EQ(current_language(), QStringLiteral("es"));
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Inicio"));

    save_language(QStringLiteral("pt"));
    EXPECT_EQ(current_language(), QStringLiteral("pt"));
    EXPECT_EQ(QSettings(q(ORG_NAME), q(APP_NAME)).value(q(LANGUAGE_SETTING)).toString(),
              QStringLiteral("pt"));
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Início"));

    save_language(QStringLiteral("en")); // tr reads the setting anew on every call
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Home"));

    save_language(QStringLiteral("fr")); // stored and returned as it is
    EXPECT_EQ(current_language(), QStringLiteral("fr"));
    EXPECT_EQ(tr(QStringLiteral("Inicio")), QStringLiteral("Inicio"));
}

TEST_F(SavedLanguageTest, WithoutAUsableStoreReadsSpanishAndSavesNothing)
{
    // No folder can be created below a character device, not even by root.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("/dev/null/brisolt-settings"));
    save_language(QStringLiteral("en"));
    const QString language = current_language();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       test::ui_test_home() + QStringLiteral("/config"));
    EXPECT_EQ(language, QStringLiteral("es"));
    EXPECT_EQ(current_language(), QStringLiteral("es"));
}

// ---- translate_tree --------------------------------------------------------------------

struct Tree
{
    QWidget root;
    QLabel* label = new QLabel(QStringLiteral("Inicio"), &root);
    QPushButton* button = new QPushButton(QStringLiteral("Elegir archivos"), &root);
    QCheckBox* check = new QCheckBox(QStringLiteral("Crear subcarpetas"), &root);
    QLabel* field = new QLabel(QStringLiteral("Prefijo:"), &root);
    QLabel* logo = new QLabel(&root);
    QLineEdit* edit = new QLineEdit(&root);
    QListWidget* list = new QListWidget(&root);
    QComboBox* combo = new QComboBox(&root);
    QSpinBox* spin = new QSpinBox(&root);
    QTableWidget* table = new QTableWidget(0, 2, &root);
    QWidget* nested = new QWidget(&root);
    QLabel* deep = new QLabel(QStringLiteral("Buscar"), nested);

    Tree()
    {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        logo->setPixmap(pixmap);
        button->setToolTip(QStringLiteral("Cancelar"));
        edit->setPlaceholderText(QStringLiteral("Texto a buscar"));
        edit->setText(QStringLiteral("Inicio"));
        list->addItems({QStringLiteral("Prefijo"), QStringLiteral("Informe mensual")});
        combo->addItems({QStringLiteral("Prefijo"), QStringLiteral("Numeración")});
        combo->addItem(QStringLiteral("Español"), QStringLiteral("es"));
        spin->setSpecialValueText(QStringLiteral("Sin límite"));
        table->setHorizontalHeaderLabels({QStringLiteral("Categoría"), QStringLiteral("Uso relativo")});
    }
};

TEST(TranslateTree, TranslatesEveryKindOfTextAtEveryDepth)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("en"));

    EXPECT_EQ(tree.label->text(), QStringLiteral("Home"));
    EXPECT_EQ(tree.button->text(), QStringLiteral("Choose files"));
    EXPECT_EQ(tree.button->toolTip(), QStringLiteral("Cancel"));
    EXPECT_EQ(tree.check->text(), QStringLiteral("Create subfolders"));
    EXPECT_EQ(tree.field->text(), QStringLiteral("Prefix:"));
    EXPECT_EQ(tree.deep->text(), QStringLiteral("Search"));
    EXPECT_EQ(tree.edit->placeholderText(), QStringLiteral("Text to find"));
    EXPECT_EQ(tree.edit->text(), QStringLiteral("Inicio")) << "typed text is the user's";
    EXPECT_EQ(tree.list->item(0)->text(), QStringLiteral("Prefix"));
    EXPECT_EQ(tree.list->item(1)->text(), QStringLiteral("Informe mensual"));
    EXPECT_EQ(tree.combo->itemText(0), QStringLiteral("Prefix"));
    EXPECT_EQ(tree.combo->itemText(1), QStringLiteral("Numbering"));
    EXPECT_EQ(tree.combo->itemText(2), QStringLiteral("Español"));
    EXPECT_EQ(tree.combo->itemData(2).toString(), QStringLiteral("es"));
    EXPECT_EQ(tree.spin->specialValueText(), QStringLiteral("No limit"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(0)->text(), QStringLiteral("Category"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(1)->text(), QStringLiteral("Relative usage"));

    EXPECT_EQ(tree.label->property("i18n_source").toString(), QStringLiteral("Inicio"));
    EXPECT_TRUE(tree.label->property("i18n_tooltip").isValid()) << "an empty tool tip is captured too";
    EXPECT_EQ(tree.list->item(0)->data(I18N_ITEM_ROLE).toString(), QStringLiteral("Prefijo"));
}

TEST(TranslateTree, LeavesImageLabelsAlone)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("pt"));
    EXPECT_FALSE(tree.logo->property("i18n_source").isValid());
    EXPECT_FALSE(tree.logo->pixmap().isNull());
}

TEST(TranslateTree, AlwaysStartsAgainFromTheFirstCapturedText)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("es"));
    tree.label->setText(QStringLiteral("12 archivos")); // set after the capture: not a source
    translate_tree(&tree.root, QStringLiteral("en"));
    EXPECT_EQ(tree.label->text(), QStringLiteral("Home"));

    translate_tree(&tree.root, QStringLiteral("pt"));
    translate_tree(&tree.root, QStringLiteral("es"));
    EXPECT_EQ(tree.label->text(), QStringLiteral("Inicio"));
    EXPECT_EQ(tree.button->text(), QStringLiteral("Elegir archivos"));
    EXPECT_EQ(tree.button->toolTip(), QStringLiteral("Cancelar"));
    EXPECT_EQ(tree.field->text(), QStringLiteral("Prefijo:"));
    EXPECT_EQ(tree.edit->placeholderText(), QStringLiteral("Texto a buscar"));
    EXPECT_EQ(tree.list->item(0)->text(), QStringLiteral("Prefijo"));
    EXPECT_EQ(tree.combo->itemText(1), QStringLiteral("Numeración"));
    EXPECT_EQ(tree.spin->specialValueText(), QStringLiteral("Sin límite"));
    EXPECT_EQ(tree.table->horizontalHeaderItem(0)->text(), QStringLiteral("Categoría"));
}

TEST(TranslateTree, CapturesWidgetsCreatedAfterTheLastCall)
{
    Tree tree;
    translate_tree(&tree.root, QStringLiteral("en"));
    auto* late = new QLabel(QStringLiteral("Resultados"), &tree.root);
    EXPECT_EQ(late->text(), QStringLiteral("Resultados"));
    translate_tree(&tree.root, QStringLiteral("pt"));
    EXPECT_EQ(late->text(), QStringLiteral("Resultados"));
    EXPECT_EQ(late->property("i18n_source").toString(), QStringLiteral("Resultados"));
    translate_tree(&tree.root, QStringLiteral("en"));
    EXPECT_EQ(late->text(), QStringLiteral("Results"));
}

TEST(TranslateTree, TitlesAMainWindowWithTheTranslatedSlogan)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("anything"));
    translate_tree(&window, QStringLiteral("en"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brisolt Files · Organize your files without the hassle."));
    translate_tree(&window, QStringLiteral("es"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brisolt Files · Organiza tus archivos sin complicaciones."));

    QWidget plain;
    plain.setWindowTitle(QStringLiteral("anything"));
    translate_tree(&plain, QStringLiteral("en"));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("anything"));
}

} // namespace
} // namespace brisolt
