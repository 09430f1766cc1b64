#include "orvela/base/sistema/limpeza.hpp"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvela {

namespace {

// A run holds a handful at a time: a temporary, its markers, the folders of one
// destination. Past this, an entry is simply not kept (the next run sweeps it).
constexpr int VAGAS = 128;

enum Estado : int { livre = 0, ocupada = 1, pronta = 2 };

struct Vaga {
    std::atomic<int> estado{livre};
    TipoDeResto tipo = TipoDeResto::arquivo;
    std::uint64_t ordem = 0;
    char caminho[PATH_MAX] = {};
};

Vaga vagas[VAGAS];
std::atomic<std::uint64_t> proxima_ordem{1};

// The files of one folder, unlinked, with calls a signal handler may make.
void esvaziar(const char* pasta) noexcept {
    const int fd = ::open(pasta, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char bloco[4096];
    // A second pass from the start finds what removals during the first made the
    // listing skip.
    for (int passada = 0; passada < 2; ++passada, ::lseek(fd, 0, SEEK_SET))
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, bloco, sizeof bloco);
            if (n <= 0) break;
            // Each record: inode (8 bytes), offset (8), its length (2), type (1), name.
            for (long i = 0; i + 19 < n;) {
                unsigned short tamanho = 0;
                std::memcpy(&tamanho, bloco + i + 16, sizeof tamanho);
                if (tamanho == 0) break;
                const char* nome = bloco + i + 19;
                const bool ponto =
                    nome[0] == '.' && (nome[1] == 0 || (nome[1] == '.' && nome[2] == 0));
                if (!ponto) ::unlinkat(fd, nome, 0);
                i += tamanho;
            }
        }
    ::close(fd);
}

}  // namespace

RestoRegistrado::RestoRegistrado(const std::filesystem::path& caminho, TipoDeResto tipo) {
    const std::string& texto = caminho.native();
    if (texto.empty() || texto.size() >= PATH_MAX) return;
    for (int i = 0; i < VAGAS; ++i) {
        int esperado = livre;
        if (!vagas[i].estado.compare_exchange_strong(esperado, ocupada)) continue;
        std::memcpy(vagas[i].caminho, texto.c_str(), texto.size() + 1);
        vagas[i].tipo = tipo;
        vagas[i].ordem = proxima_ordem.fetch_add(1);
        vagas[i].estado.store(pronta, std::memory_order_release);
        vaga_ = i;
        return;
    }
}

RestoRegistrado::~RestoRegistrado() { esquecer(); }

RestoRegistrado::RestoRegistrado(RestoRegistrado&& outro) noexcept : vaga_(outro.vaga_) {
    outro.vaga_ = -1;
}

RestoRegistrado& RestoRegistrado::operator=(RestoRegistrado&& outro) noexcept {
    if (this != &outro) {
        esquecer();
        vaga_ = outro.vaga_;
        outro.vaga_ = -1;
    }
    return *this;
}

void RestoRegistrado::esquecer() noexcept {
    if (vaga_ < 0) return;
    vagas[vaga_].estado.store(livre, std::memory_order_release);
    vaga_ = -1;
}

void limpar_para_sair() noexcept {
    // Newest first: a file before the folder that holds it, a folder before its parent.
    int ordem[VAGAS];
    int n = 0;
    for (int i = 0; i < VAGAS; ++i)
        if (vagas[i].estado.load(std::memory_order_acquire) == pronta) ordem[n++] = i;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && vagas[ordem[j]].ordem > vagas[ordem[j - 1]].ordem; --j) {
            const int t = ordem[j];
            ordem[j] = ordem[j - 1];
            ordem[j - 1] = t;
        }
    for (int k = 0; k < n; ++k) {
        Vaga& vaga = vagas[ordem[k]];
        switch (vaga.tipo) {
            case TipoDeResto::arquivo: ::unlink(vaga.caminho); break;
            case TipoDeResto::pasta_rasa: esvaziar(vaga.caminho); [[fallthrough]];
            case TipoDeResto::pasta: ::rmdir(vaga.caminho); break;
        }
        vaga.estado.store(livre, std::memory_order_release);
    }
}

}  // namespace orvela
