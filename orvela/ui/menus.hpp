#pragma once
// The desk's menu bar: every command of the desk with its shortcut, in five menus
// (Arquivo, Editar, Exibir, Capa, Ajuda). The actions only ask: each calls the
// controller, or the panel that shows the setting, exactly as the buttons do, and
// is enabled by the same rules (Acoes).
#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

namespace orvela::ui {

struct MenusDaMesa {
    QMenu* arquivo = nullptr;
    QMenu* recentes = nullptr;
    QMenu* editar = nullptr;
    QMenu* exibir = nullptr;
    QMenu* capa = nullptr;
    QMenu* ajuda = nullptr;

    // Arquivo
    QAction* escolher_pasta = nullptr;
    QAction* abrir_projeto = nullptr;
    QAction* esquecer_recentes = nullptr;
    QAction* salvar = nullptr;
    QAction* salvar_como = nullptr;
    QAction* exportar_pdf = nullptr;
    QAction* exportar_folha = nullptr;
    QAction* exportar_laboratorio = nullptr;
    QAction* importar_escolhas = nullptr;
    QAction* abrir_pdf = nullptr;
    QAction* mostrar_pdf = nullptr;
    QAction* sair = nullptr;
    // Editar
    QAction* desfazer = nullptr;
    QAction* refazer = nullptr;
    QAction* analisar = nullptr;
    QAction* regenerar = nullptr;
    QAction* gerar_previa = nullptr;
    QAction* cancelar = nullptr;
    QAction* prova = nullptr;
    QAction* fotolivro = nullptr;
    QActionGroup* modos = nullptr;
    // Exibir
    QAction* aumentar_zoom = nullptr;
    QAction* diminuir_zoom = nullptr;
    QAction* zoom_normal = nullptr;
    QAction* fotos_da_sessao = nullptr;
    QAction* tela_cheia = nullptr;
    // Capa
    QAction* estilo_classica = nullptr;
    QAction* estilo_mosaico = nullptr;
    QAction* estilo_curvas = nullptr;
    QActionGroup* estilos = nullptr;
    QAction* trocar_fotos = nullptr;
    QAction* ajustar_enquadramento = nullptr;
    QAction* escolher_logo = nullptr;
    QAction* remover_logo = nullptr;
    // Ajuda
    QAction* atalhos = nullptr;
    QAction* sobre = nullptr;
};

// Every command of the menus (submenus included), in menu order, with its menu's
// title: the list "Atalhos de teclado" shows.
struct ComandoDoMenu {
    QString menu;
    QAction* acao;
};
QList<ComandoDoMenu> comandos_dos_menus(const QList<QMenu*>& menus);

}  // namespace orvela::ui
