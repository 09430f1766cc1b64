#pragma once
// A widget's child found by its object name, as the random-use tool finds them: the
// desk's panels keep their controls to themselves.
#include <QObject>
#include <QString>
#include <ostream>
#include <stdexcept>
#include <string>

// Failures print texts as text.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

namespace orvela::teste {

template <class T>
T* filho(const QObject& pai, const char* nome) {
    T* encontrado = pai.findChild<T*>(QString::fromLatin1(nome));
    if (!encontrado) throw std::runtime_error(std::string("sem o filho ") + nome);
    return encontrado;
}
template <class T>
T* filho(const QObject* pai, const char* nome) {
    return filho<T>(*pai, nome);
}

}  // namespace orvela::teste

// Every desk test reads its panels this way, whatever namespace it is in.
using orvela::teste::filho;
