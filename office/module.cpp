// The library's two factories. Every edition of every system is served: the writers need
// nothing of the desktop.
#include "office/excel_xml.h"
#include "office/office_manager.h"

TABULON_API boost::shared_ptr<IZNQExcelOfficeManager> CreateZNQExcelOfficeManager() {
  return boost::shared_ptr<IZNQExcelOfficeManager>(new tabulon::CExcelXml());
}

TABULON_API boost::shared_ptr<IZNQOfficeManager> CreateZNQOfficeManager() {
  return boost::shared_ptr<IZNQOfficeManager>(new tabulon::CZNQOfficeManager());
}
