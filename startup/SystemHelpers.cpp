#include "startup/MainPravel.h"

using namespace platform;

namespace {
constexpr Long LunghezzaBuffer = 255;
}

Text LeggiDirectoryWindows() {
    Text Buffer = spaces(LunghezzaBuffer);
    std::string BufferAnsi = toAnsi(Buffer);
    const auto Lunghezza = static_cast<Long>(
        windowsDirectoryA(BufferAnsi.data(), static_cast<std::uint32_t>(LunghezzaBuffer)));
    Buffer = fromAnsi(BufferAnsi);
    if (Lunghezza <= 0) {
        return {};
    }
    Text Directory = trimBlanks(TroncaAlNul(Buffer));
    const Text Ultimo = rightChars(Directory, 1);
    if (Ultimo != u"/" && Ultimo != u"\\") {
        Directory += u"\\";
    }
    return Directory;
}

Text TroncaAlNul(Text S) {
    const Integer Posizione = toInteger(findUnit(S, u'\0'));
    if (Posizione > 0) {
        return leftChars(S, Posizione - 1);
    }
    return S;
}

Long NumeroData(const Variant& V) {
    const Text D = textOf(dateValueOf(textOf(V)));
    const Date Letta = dateValueOf(D);
    const Long Anno = yearOf(Letta);
    const Long Mese = monthOf(Letta);
    const Long Giorno = dayOf(Letta);
    return Anno * 10000 + Mese * 100 + Giorno;
}
