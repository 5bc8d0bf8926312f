#pragma once

#include "card/cardprotection.h"

#include <QString>
#include <QStringList>

#include <memory>

// The options of both programs for cards whose writes need a code (an SLE4442), read the same
// way by both: --klucz PLIK (the station's key file), --tylko-chronione (customer cards that are
// not protected are not written) and, the card tool's only, --kod-fabryczny HEX (the transport
// code of a blank card), --zablokuj (formatting locks what it wrote) and --ostatnia-proba (the
// card's last try may be made). The key file is read by stanowisko(), before any reader command;
// the transport code is a secret: no message and no trace shows it.
class OpcjeOchrony
{
public:
    // --klucz: the key file's name; empty when taken, otherwise the Polish message.
    [[nodiscard]] QString wezKlucz(const QString& plik);
    // --kod-fabryczny: exactly 6 hexadecimal digits (3 bytes); the message of a refusal never
    // repeats the value.
    [[nodiscard]] QString wezKodFabryczny(const QString& hex);
    void ustawZablokuj() { m_zablokuj = true; }
    void ustawOstatniaProba() { m_ostatniaProba = true; }
    void ustawTylkoChronione() { m_tylkoChronione = true; }

    [[nodiscard]] const QString& plikKlucza() const { return m_plikKlucza; }
    [[nodiscard]] bool zablokuj() const { return m_zablokuj; }
    [[nodiscard]] bool ostatniaProba() const { return m_ostatniaProba; }
    [[nodiscard]] bool tylkoChronione() const { return m_tylkoChronione; }
    [[nodiscard]] bool kodFabrycznyPodany() const { return m_kodFabryczny != nullptr; }

    // What the station brings to protected cards: the key read from the key file (readKeyFile:
    // its checks on the file as opened), the transport code, the last try and the lock. None,
    // with readKeyFile's reason in Polish in `blad` (naming the file), when the key file is
    // refused; nothing else is touched then.
    [[nodiscard]] std::shared_ptr<const cardprotection::Station> stanowisko(QString& blad) const;

    // The arguments of a command line as a trace's header may show them: the value of
    // --kod-fabryczny (either form) as "** ** **".
    [[nodiscard]] static QStringList bezTajemnic(const QStringList& argumenty);

private:
    QString m_plikKlucza;
    // Shared by the copies of these options: one secret, wiped when the last copy goes.
    std::shared_ptr<const cardprotection::Code> m_kodFabryczny;
    bool m_zablokuj = false;
    bool m_ostatniaProba = false;
    bool m_tylkoChronione = false;
};
