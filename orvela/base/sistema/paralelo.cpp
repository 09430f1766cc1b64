/*
 * Decides how many threads the pool runs. A count fixed by the program wins; otherwise the
 * affinity mask gives a count, the cgroup quota lowers it, and the hardware's count serves only
 * when neither can be read. Quotas come from small text files at each level of the group's path,
 * and the smallest one found applies. A file that is missing or does not parse counts as no limit.
 * The fixed count is the only state kept between calls.
 */
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/base/sistema/paralelo_interno.hpp"

#include <sched.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace orvela {
namespace fs = std::filesystem;

namespace {

// 0 means no fixed count. Relaxed order is enough because no other data is published through it.
std::atomic<int> fixados{0};

std::optional<std::string> ler_texto(const fs::path& caminho) {
    std::ifstream arquivo(caminho);
    if (!arquivo) return std::nullopt;
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// "QUOTA PERIOD" of cgroup v2, or a v1 quota and period: processors, or nothing
// for "max", -1 or anything unreadable.
std::optional<double> cota(long long quota, long long periodo) {
    if (quota <= 0 || periodo <= 0) return std::nullopt;
    return static_cast<double>(quota) / static_cast<double>(periodo);
}

std::optional<double> cota_v2(const fs::path& arquivo) {
    const auto texto = ler_texto(arquivo);
    if (!texto) return std::nullopt;
    std::istringstream linha(*texto);
    std::string quota;
    long long periodo = 0;
    // The quota is read as text because it may be a word, while the period must already parse as a
    // number here.
    if (!(linha >> quota >> periodo) || quota == "max") return std::nullopt;
    try {
        return cota(std::stoll(quota), periodo);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> cota_v1(const fs::path& pasta) {
    const auto quota = ler_texto(pasta / "cpu.cfs_quota_us");
    const auto periodo = ler_texto(pasta / "cpu.cfs_period_us");
    if (!quota || !periodo) return std::nullopt;
    try {
        return cota(std::stoll(*quota), std::stoll(*periodo));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An absent value means no limit, not zero, so nothing and 1.5 give 1.5.
std::optional<double> menor(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The tightest quota from `grupo` up to `base`, each level read by `ler`. Inside a
// container the group's own path is often not mounted: `base` itself is then the
// container's group.
template <class Ler>
std::optional<double> subindo(const fs::path& base, const std::string& grupo, Ler&& ler) {
    std::optional<double> achada;
    // The group starts with a slash, and joining an absolute path would replace `base`. With the
    // slash dropped, /a/b reads base/a/b, base/a and then base.
    fs::path relativo = fs::path(grupo).relative_path();
    for (;;) {
        achada = menor(achada, ler(base / relativo));
        if (relativo.empty()) break;
        relativo = relativo.parent_path();
    }
    return achada;
}

}  // namespace

std::optional<double> cota_de_cpu(const fs::path& raiz, std::string_view proc_cgroup) {
    std::optional<double> achada;
    std::istringstream linhas{std::string(proc_cgroup)};
    std::string linha;
    while (std::getline(linhas, linha)) {
        // hierarchy-id:controllers:path
        const auto a = linha.find(':');
        const auto b = a == std::string::npos ? a : linha.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controladores = linha.substr(a + 1, b - a - 1);
        // Everything after the second colon, so a path that itself contains colons stays whole.
        const std::string grupo = linha.substr(b + 1);
        if (linha.compare(0, a, "0") == 0 && controladores.empty()) {
            achada = menor(achada, subindo(raiz, grupo, [](const fs::path& p) {
                               return cota_v2(p / "cpu.max");
                           }));
            continue;
        }
        std::istringstream lista(controladores);
        std::string controlador;
        bool cpu = false;
        // Whole names are compared, so "cpuset" or "cpuacct" alone does not count as "cpu".
        while (std::getline(lista, controlador, ','))
            if (controlador == "cpu") cpu = true;
        if (!cpu) continue;
        // The mount's name varies between systems; a folder that does not exist adds no limit.
        for (const char* montagem : {"cpu", "cpu,cpuacct", "cpuacct,cpu"})
            achada = menor(achada, subindo(raiz / montagem, grupo, cota_v1));
    }
    return achada;
}

std::optional<int> processadores_permitidos() {
    std::optional<int> n;
    cpu_set_t mascara;
    CPU_ZERO(&mascara);
    if (sched_getaffinity(0, sizeof(mascara), &mascara) == 0) {
        const int contados = CPU_COUNT(&mascara);
        if (contados > 0) n = contados;
    }
    if (const auto texto = ler_texto("/proc/self/cgroup")) {
        if (const auto quota = cota_de_cpu("/sys/fs/cgroup", *texto)) {
            // A quota of 0.5 gives 1 and 1.5 gives 2; with 8 processors in the mask, the latter
            // leaves 2.
            const int pela_cota = std::max(1, static_cast<int>(std::ceil(*quota)));
            n = n ? std::min(*n, pela_cota) : pela_cota;
        }
    }
    return n;
}

int trabalhadores() {
    // A fixed count is returned as it is, without the MAX_TRABALHADORES cap applied to the
    // detected ones.
    if (const int n = fixados.load(std::memory_order_relaxed); n > 0) return n;
    // Read at every batch, not once: a few small files against a batch of
    // photographs, and a desk moved to another cgroup follows it.
    if (const auto n = processadores_permitidos()) return std::clamp(*n, 1, MAX_TRABALHADORES);
    const unsigned processadores = std::thread::hardware_concurrency();
    if (processadores == 0) return 2;  // unknown: a modest guess
    return std::clamp(static_cast<int>(processadores), 1, MAX_TRABALHADORES);
}

void definir_trabalhadores(int quantos) {
    // A negative count is stored as 0, which returns to detection.
    fixados.store(std::max(0, quantos), std::memory_order_relaxed);
}

}  // namespace orvela
