// PodesavanjaVirmana: the settings of the payment-order module as a form of the runtime, written to
// the settings file under the keys the module has always read.
#include "payorders/procedures.h"
#include "payorders/settings_window.h"

#include "framework/ui/windowmanager.h"
#include "payorders/ips_qr.h"
#include "payorders/module.h"

namespace pavren {

using namespace fw::ui;

// Builds and runs a small form with one check box, a save button and a cancel button. ask() loads
// the IPSQR local from the current setting, the check box edits that local, and takeAccepted()
// writes it to the settings file when Ok is taken. The resource and the class meet through the
// name "IPSQR" and the control numbers, so a rename has to be made in both.
const WindowResource& podesavanjaVirmanaWindow() {
  using namespace podesavanja_virmana;
  // The static reference lets defineWindow run once, on the first call; later calls return the
  // same resource.
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "PODESAVANJA$FORM", "PODEŠAVANJA VIRMANA")
          .size(220, 52)
          .local("IPSQR", fw::FieldType::Long)
          .add(IpsQr, check("?IPSQR", "&IPS QR kod na nalogu", "IPSQR").place(8, 8, 204, 10))
          .add(Ok, button("?OK", "&U redu").isDefault().withIcon("WAOK.ICO").noEnterMove().place(106, 30, 52, 16))
          .add(Cancel, button("?CANCEL", "&Otkaži").withIcon("WACANCEL.ICO").noEnterMove().place(162, 30, 52, 16))
          .help("Podešavanja virmana, zajednička za sve serije. „IPS QR kod na nalogu“: odštampani nalog nosi IPS QR "
                "kod koji mobilna aplikacija banke čita; nalog koji ne može da ga nosi (na primer zbog svrhe duže od "
                "35 znakova ili računa koji ne prolazi kontrolni broj) navodi se na kraju ispisa, a obrazac naloga to "
                "kaže pri unosu.\n"
                "Razmak uključuje i isključuje; Enter na „U redu“ čuva, Esc odustaje.")
          .done();
  return w;
}

namespace {

class PodesavanjaVirmana : public WindowManager {
 public:
  PodesavanjaVirmana()
      : WindowManager(declared(PODESAVANJAVIRMANA).window(), {}, pavren::errors(), pavren::settings()) {
    addItem(podesavanja_virmana::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  void ask() override { local("IPSQR") = std::int64_t{ipsQrOn() ? 1 : 0}; }
  void takeAccepted(int control) override {
    // Leaves without saving for a control other than Ok, or when update() does not take the check
    // box.
    if (control != podesavanja_virmana::Ok || !update(podesavanja_virmana::IpsQr)) return;
    const bool on = fw::toInt(local("IPSQR")) != 0;
    // A failed write shows the reason and returns before close(), so the form stays open and
    // RESP_COMPLETED is not given.
    if (!settings().update(kSettingsGroup, kIpsQrSetting, on ? "1" : "0")) {
      message("Podešavanja virmana nisu upisana: " + settings().lastError(), MessageIcon::Hand);
      return;
    }
    close(fw::RESP_COMPLETED);
  }
};

}  // namespace
}  // namespace pavren

extern "C" void PODESAVANJAVIRMANA() { pavren::PodesavanjaVirmana().execute(); }
