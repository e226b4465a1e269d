// The English and Portuguese tables. One row per Spanish key, so both tables always hold
// the same keys; the tests check that no key is listed twice.
#include "ui/i18n.h"

namespace brisolt {
namespace {

// Turns one list of interface texts, written side by side in three languages, into the two lookup
// tables behind the translation functions. Each entry of ROWS is a Row, and build_table walks the
// whole list once per target language, taking the Spanish text as key and one chosen column as
// value. EN and PT hold the results, filled during static initialization and constant from then
// on. Entries are filled by position and the three fields share one type, so reordering the fields
// would swap languages without any compile error.
struct Row
{
    // The lookup key, compared as a whole and exactly, so punctuation, accents and capitals count.
    // That is why "Selecciona una carpeta de destino." and the same words without the full stop
    // each have their own row. The "…" in keys such as "Analizando…" is one character, and three
    // dots typed in a widget would not match it. Changing a key here means changing the text the
    // screens use too, or that text stays Spanish. A label such as "Prefijo:" needs no row of its
    // own, since translate looks up the part before the colon.
    const char* es;
    // The English value. A "%1" in the key has to appear here as well, because the count or date
    // is filled into the translated text: "%1 renombrados" becomes "%1 renamed", and with 3 it
    // reads "3 renamed". Without the placeholder the number would vanish in English only. Singular
    // and plural keys may share one English wording, as "%1 renombrado" and "%1 renombrados" do,
    // but both rows must stay because each is looked up by its own Spanish text.
    const char* en;
    // The Portuguese value, under the same placeholder rule. Words spelled as in Spanish, such as
    // "Duplicados", are still written out: a row that stopped after two strings would compile,
    // leave this pointer null and give an empty text instead of the Spanish one. A further
    // language would need another field here, a value in each row and a table of its own, besides
    // its entries in LANGUAGES and table_for.
    const char* pt;
};

// clang-format off
constexpr Row ROWS[] = {
    // Sections and Home
    {"Inicio", "Home", "Início"},
    {"Renombrar", "Rename", "Renomear"},
    {"Organizar", "Organize", "Organizar"},
    {"Duplicados", "Duplicates", "Duplicados"},
    {"Almacenamiento", "Storage", "Armazenamento"},
    {"Buscar", "Search", "Buscar"},
    {"TU ESPACIO DE ARCHIVOS", "YOUR FILE WORKSPACE", "SEU ESPAÇO DE ARQUIVOS"},
    {"Organiza tus archivos sin complicaciones", "Organize your files without the hassle",
     "Organize seus arquivos sem complicações"},
    // The slogan as the window title, the sidebar and the About dialog write it.
    {"Organiza tus archivos sin complicaciones.", "Organize your files without the hassle.",
     "Organize seus arquivos sem complicações."},
    {"Elige una herramienta o suelta archivos para comenzar.",
     "Choose a tool or drop files to get started.",
     "Escolha uma ferramenta ou solte arquivos para começar."},
    {"Renombra archivos en lotes con prefijos, sufijos o patrones.",
     "Batch rename files with prefixes, suffixes, or patterns.",
     "Renomeie arquivos em lote com prefixos, sufixos ou padrões."},
    {"Organiza archivos por extensión o categoría.", "Organize files by extension or category.",
     "Organize arquivos por extensão ou categoria."},
    {"Encuentra y elimina archivos duplicados.", "Find and remove duplicate files.",
     "Encontre e remova arquivos duplicados."},
    {"Analiza el uso de almacenamiento.", "Analyze storage usage.",
     "Analise o uso de armazenamento."},
    {"Busca archivos por nombre o contenido.", "Search files by name or content.",
     "Busque arquivos por nome ou conteúdo."},
    {"Busca archivos por nombre, extensión y tamaño.", "Search files by name, extension, and size.",
     "Busque arquivos por nome, extensão e tamanho."},
    // Validation notices
    {"Configura un cambio válido; los nombres vacíos, sin cambios o no permitidos se omiten.",
     "Configure a valid change; empty, unchanged, or invalid names are skipped.",
     "Configure uma alteração válida; nomes vazios, inalterados ou inválidos são ignorados."},
    {"Selecciona una carpeta de destino.", "Select a destination folder.",
     "Selecione uma pasta de destino."},
    {"No hay cambios: los archivos ya están en el destino seleccionado.",
     "No changes: the files are already in the selected destination.",
     "Sem alterações: os arquivos já estão no destino selecionado."},
    // Rename
    {"Modo de renombrado", "Rename mode", "Modo de renomeação"},
    {"Prefijo", "Prefix", "Prefixo"},
    {"Sufijo", "Suffix", "Sufixo"},
    {"Reemplazar texto", "Replace text", "Substituir texto"},
    {"Numeración", "Numbering", "Numeração"},
    {"Patrón personalizado", "Custom pattern", "Padrão personalizado"},
    {"Texto a buscar", "Text to find", "Texto a procurar"},
    {"Texto de reemplazo", "Replacement text", "Texto de substituição"},
    {"Número inicial", "Start number", "Número inicial"},
    {"Relleno", "Padding", "Preenchimento"},
    {"Patrón", "Pattern", "Padrão"},
    {"Vista previa", "Preview", "Pré-visualização"},
    {"Aplicar renombrado", "Apply rename", "Aplicar renomeação"},
    {"%1 no se pueden cambiar", "%1 cannot be changed", "%1 não podem ser alterados"},
    {"Sin archivos", "No files", "Sem arquivos"},
    {"Agrega archivos para renombrar", "Add files to rename", "Adicione arquivos para renomear"},
    {"Original", "Original", "Original"},
    {"Nuevo nombre", "New name", "Novo nome"},
    {"Archivos a renombrar", "Files to rename", "Arquivos para renomear"},
    // Organize
    {"Modo de organización", "Organize mode", "Modo de organização"},
    {"Por extensión", "By extension", "Por extensão"},
    {"Por categoría", "By category", "Por categoria"},
    {"Carpeta de destino", "Destination folder", "Pasta de destino"},
    {"Crear subcarpetas", "Create subfolders", "Criar subpastas"},
    {"Elegir carpeta", "Choose folder", "Escolher pasta"},
    {"Aplicar organización", "Apply organization", "Aplicar organização"},
    {"Archivos a organizar", "Files to organize", "Arquivos para organizar"},
    {"Destino", "Destination", "Destino"},
    // Duplicates
    {"Buscar duplicados", "Find duplicates", "Procurar duplicados"},
    {"Carpeta a analizar", "Folder to analyze", "Pasta a analisar"},
    {"Búsqueda recursiva", "Recursive search", "Busca recursiva"},
    {"Tamaño mínimo (bytes)", "Minimum size (bytes)", "Tamanho mínimo (bytes)"},
    {"Iniciar análisis", "Start analysis", "Iniciar análise"},
    {"Analizando…", "Analyzing…", "Analisando…"},
    {"Buscando…", "Searching…", "Pesquisando…"},
    {"No se encontraron duplicados", "No duplicates found", "Nenhum duplicado encontrado"},
    {"Grupos de duplicados", "Duplicate groups", "Grupos de duplicados"},
    {"Archivos duplicados", "Duplicate files", "Arquivos duplicados"},
    {"Tamaño", "Size", "Tamanho"},
    {"Hash", "Hash", "Hash"},
    {"Eliminar seleccionados", "Delete selected", "Excluir selecionados"},
    {"Enviar a papelera", "Send to trash", "Enviar para lixeira"},
    // Storage
    {"Analizar almacenamiento", "Analyze storage", "Analisar armazenamento"},
    {"Directorio a analizar", "Directory to analyze", "Diretório a analisar"},
    {"Iniciar análisis de almacenamiento", "Start storage analysis",
     "Iniciar análise de armazenamento"},
    {"Total de archivos", "Total files", "Total de arquivos"},
    {"Espacio total", "Total space", "Espaço total"},
    {"Archivos más grandes", "Largest files", "Maiores arquivos"},
    {"Directorios vacíos", "Empty directories", "Diretórios vazios"},
    {"Nombre", "Name", "Nome"},
    {"Ruta", "Path", "Caminho"},
    // Search
    {"Buscar archivos", "Search files", "Buscar arquivos"},
    {"Directorio de búsqueda", "Search directory", "Diretório de busca"},
    {"Patrón de nombre", "Name pattern", "Padrão de nome"},
    {"Extensión", "Extension", "Extensão"},
    {"Tamaño mínimo", "Minimum size", "Tamanho mínimo"},
    {"Tamaño máximo", "Maximum size", "Tamanho máximo"},
    {"Iniciar búsqueda", "Start search", "Iniciar busca"},
    {"Resultados", "Results", "Resultados"},
    {"No se encontraron archivos", "No files found", "Nenhum arquivo encontrado"},
    // Under the summary of a duplicate scan, a storage analysis or a search
    {"%1 carpetas no se pudieron leer", "%1 folders could not be read", "%1 pastas não puderam ser lidas"},
    // File selection and common buttons
    {"Elegir archivos", "Choose files", "Escolher arquivos"},
    {"Arrastra archivos aquí", "Drop files here", "Arraste arquivos aqui"},
    {"Limpiar", "Clear", "Limpar"},
    {"Seleccionar todo", "Select all", "Selecionar tudo"},
    {"Cancelar", "Cancel", "Cancelar"},
    {"Cerrar", "Close", "Fechar"},
    {"Aceptar", "OK", "OK"},
    {"Aplicar", "Apply", "Aplicar"},
    {"Deshacer", "Undo", "Desfazer"},
    // States
    {"Error", "Error", "Erro"},
    {"Completado", "Done", "Concluído"},
    {"Cancelado", "Cancelled", "Cancelado"},
    {"Preparando…", "Preparing…", "Preparando…"},
    {"Procesando", "Processing", "Processando"},
    {"Listo", "Ready", "Pronto"},
    // About
    {"Acerca de", "About", "Sobre"},
    {"Acerca de Brisolt Files", "About Brisolt Files", "Sobre o Brisolt Files"},
    {"Versión 1.0.0", "Version 1.0.0", "Versão 1.0.0"},
    {"Una aplicación de escritorio para renombrar, organizar y encontrar duplicados.",
     "A desktop app for renaming, organizing, and finding duplicate files.",
     "Um aplicativo para renomear, organizar e encontrar arquivos duplicados."},
    // Progress, history and deletion
    {"Operación", "Operation", "Operação"},
    {"Progreso", "Progress", "Progresso"},
    {"Abrir carpeta", "Open folder", "Abrir pasta"},
    {"Nueva operación", "New operation", "Nova operação"},
    {"Archivos procesados", "Files processed", "Arquivos processados"},
    {"Errores", "Errors", "Erros"},
    {"Deshacer último", "Undo last", "Desfazer último"},
    {"Historial", "History", "Histórico"},
    {"No hay operaciones para deshacer", "No operations to undo", "Nenhuma operação para desfazer"},
    {"Operación deshecha", "Operation undone", "Operação desfeita"},
    {"No se pudo deshacer", "Could not undo", "Não foi possível desfazer"},
    {"El historial no se puede guardar: se conserva solo mientras el programa está abierto.",
     "The history cannot be saved: it is kept only while the program is open.",
     "O histórico não pode ser salvo: ele é mantido apenas enquanto o programa está aberto."},
    {"Confirmar eliminación", "Confirm deletion", "Confirmar exclusão"},
    {"¿Eliminar los archivos seleccionados?", "Delete the selected files?",
     "Excluir os arquivos selecionados?"},
    {"Esta acción no se puede deshacer.", "This action cannot be undone.",
     "Esta ação não pode ser desfeita."},
    {"Archivos eliminados", "Files deleted", "Arquivos excluídos"},
    {"No se pudo eliminar", "Could not delete", "Não foi possível excluir"},
    {"Enviado a papelera", "Sent to trash", "Enviado para a lixeira"},
    {"La papelera no está disponible aquí. ¿Eliminar estos %1 archivos de forma permanente?",
     "The trash is not available here. Delete these %1 files permanently?",
     "A lixeira não está disponível aqui. Excluir estes %1 arquivos permanentemente?"},
    {"Eliminando archivos de forma permanente", "Deleting files permanently", "Excluindo arquivos permanentemente"},
    // Further texts the screens are built with, so that no Spanish label is left behind
    // in English or Portuguese.
    {"Herramientas", "Tools", "Ferramentas"},
    {"o", "or", "ou"},
    {"Abrir resultado", "Open result", "Abrir resultado"},
    {"Cancelando…", "Cancelling…", "Cancelando…"},
    {"Cancelando de forma segura…", "Cancelling safely…", "Cancelando com segurança…"},
    {"Analizando archivos", "Analyzing files", "Analisando arquivos"},
    {"Preparando análisis…", "Preparing analysis…", "Preparando análise…"},
    {"Buscando elementos…", "Looking for items…", "Procurando itens…"},
    {"Actividad reciente", "Recent activity", "Atividade recente"},
    {"Los archivos y carpetas aparecerán aquí durante el análisis.",
     "Files and folders will appear here during the analysis.",
     "Arquivos e pastas aparecerão aqui durante a análise."},
    {"Selecciona un directorio", "Select a directory", "Selecione um diretório"},
    {"Selecciona una carpeta", "Select a folder", "Selecione uma pasta"},
    {"Selecciona una carpeta de destino", "Select a destination folder", "Selecione uma pasta de destino"},
    {"Ej: foto_", "e.g. photo_", "Ex.: foto_"},
    {"Ej: _editada", "e.g. _edited", "Ex.: _editada"},
    {"Ej: *.jpg, foto*, report_??", "e.g. *.jpg, photo*, report_??", "Ex.: *.jpg, foto*, report_??"},
    {"Ej: .jpg, .png (dejar vacío para todas)", "e.g. .jpg, .png (leave empty for all)",
     "Ex.: .jpg, .png (deixe vazio para todas)"},
    {"Reemplazar", "Replace", "Substituir"},
    {"Tamaño mínimo (KB)", "Minimum size (KB)", "Tamanho mínimo (KB)"},
    {"Tamaño máximo (MB)", "Maximum size (MB)", "Tamanho máximo (MB)"},
    {"Sin límite", "No limit", "Sem limite"},
    {"Directorios", "Directories", "Diretórios"},
    {"Categoría", "Category", "Categoria"},
    {"Archivos", "Files", "Arquivos"},
    {"Uso relativo", "Relative usage", "Uso relativo"},
    // Operations on the progress panel
    {"Eliminar", "Delete", "Excluir"},
    {"Preparando renombrado…", "Preparing rename…", "Preparando renomeação…"},
    {"Preparando organización…", "Preparing organization…", "Preparando organização…"},
    {"Preparando papelera…", "Preparing trash…", "Preparando lixeira…"},
    {"Preparando búsqueda…", "Preparing search…", "Preparando busca…"},
    {"Preparando deshacer…", "Preparing undo…", "Preparando desfazer…"},
    {"Operación en curso", "Operation running", "Operação em andamento"},
    {"Otra operación está en curso: espera a que termine o cancélala.",
     "Another operation is running: wait for it to finish or cancel it.",
     "Outra operação está em andamento: aguarde o término ou cancele-a."},
    // What an ended batch did: counts with their numbers, singular and plural
    {"%1 renombrado", "%1 renamed", "%1 renomeado"},
    {"%1 renombrados", "%1 renamed", "%1 renomeados"},
    {"%1 movido", "%1 moved", "%1 movido"},
    {"%1 movidos", "%1 moved", "%1 movidos"},
    {"%1 enviado a la papelera", "%1 sent to the trash", "%1 enviado para a lixeira"},
    {"%1 enviados a la papelera", "%1 sent to the trash", "%1 enviados para a lixeira"},
    {"%1 eliminado de forma permanente", "%1 deleted permanently", "%1 excluído permanentemente"},
    {"%1 eliminados de forma permanente", "%1 deleted permanently", "%1 excluídos permanentemente"},
    {"%1 restaurado", "%1 restored", "%1 restaurado"},
    {"%1 restaurados", "%1 restored", "%1 restaurados"},
    {"%1 con error", "%1 failed", "%1 com erro"},
    {"%1 omitido", "%1 skipped", "%1 ignorado"},
    {"%1 omitidos", "%1 skipped", "%1 ignorados"},
    {"%1 pendiente", "%1 not processed", "%1 não processado"},
    {"%1 pendientes", "%1 not processed", "%1 não processados"},
    {"Sin cambios necesarios", "No changes needed", "Nenhuma alteração necessária"},
    {"Ver detalles", "Show details", "Ver detalhes"},
    {"Detalles", "Details", "Detalhes"},
    {"Archivos con error: %1 (ruta y motivo)", "Files that failed: %1 (path and reason)",
     "Arquivos com erro: %1 (caminho e motivo)"},
    {"Copiar", "Copy", "Copiar"},
    // Undo
    {"¿Deshacer el renombrado de 1 archivo?", "Undo the rename of 1 file?", "Desfazer a renomeação de 1 arquivo?"},
    {"¿Deshacer el renombrado de %1 archivos?", "Undo the rename of %1 files?",
     "Desfazer a renomeação de %1 arquivos?"},
    {"¿Deshacer la organización de 1 archivo?", "Undo the organization of 1 file?",
     "Desfazer a organização de 1 arquivo?"},
    {"¿Deshacer la organización de %1 archivos?", "Undo the organization of %1 files?",
     "Desfazer a organização de %1 arquivos?"},
    {"Realizado el %1", "Done on %1", "Realizado em %1"},
    {"y %1 más", "and %1 more", "e mais %1"},
};
// clang-format on

QHash<QString, QString> build_table(const char* Row::*column)
{
    // The column arrives as a pointer to member, so one loop serves both languages: the caller
    // names the field and the loop reads that field from each row. With &Row::en the row for
    // "Prefijo" yields "Prefijo" -> "Prefix"; with &Row::pt the same row yields "Prefijo" ->
    // "Prefixo". The key always comes from the es field, whichever column is asked for, which is
    // what keeps the key sets of the two tables equal.
    QHash<QString, QString> table;
    // The number of rows is known before the loop, so room is made once and the hash need not grow
    // and rehash while it fills. It is only a size hint: a wrong number would cost time or memory
    // but would not change the contents. std::size takes the count from the array itself, so new
    // rows need no change here. It returns an unsigned size_t, and the cast makes the narrowing to
    // a signed int explicit.
    table.reserve(static_cast<int>(std::size(ROWS)));
    // Row order has no effect on lookups, so rows can be grouped by screen, with one exception:
    // insert replaces the value of a key that is already present. If a Spanish text were listed
    // twice, the later row would win in both tables and the earlier translation would disappear
    // without a message. fromUtf8 decodes the literals as UTF-8, so this source has to be saved
    // and compiled as UTF-8; otherwise accented keys such as "Tamaño" would not equal the text of
    // the widgets.
    for (const Row& row : ROWS)
        table.insert(QString::fromUtf8(row.es), QString::fromUtf8(row.*column));
    // Handing the table back by value is cheap: the local is moved or built directly in the
    // caller's variable, and QHash shares its data implicitly, so the entries are not copied one
    // by one.
    return table;
}

} // namespace

// Filled at run time during static initialization. ROWS is constexpr and therefore ready before
// this call, but the order relative to globals in other source files is not fixed: a global
// constructor elsewhere that translates a text could find this table still empty. Look texts up
// only once main has started. A const variable at namespace scope would normally be private to its
// source file; the extern declaration in ui/i18n.h is what lets other files link to it, so that
// include has to stay.
const QHash<QString, QString> EN = build_table(&Row::en);
// A second, independent pass over the same rows, run after EN because variables in one file are
// initialized in the order they are written. Neither table reads the other, so swapping the two
// lines would change nothing. There is no table for Spanish: its texts are the keys themselves,
// and table_for answers null for "es".
const QHash<QString, QString> PT = build_table(&Row::pt);

} // namespace brisolt
