// The product API objects over handlers.
#include "launch/product_api/product_api.h"

#include <memory>

#include "platform/base/bstr.h"
#include "platform/xproc/xproc.h"

namespace launch::product_api {

namespace {

using platform::xproc::FunctionDispatch;

HRESULT GiveObject(VARIANT* result, FunctionDispatch* object) {
  if (!result) {
    if (object) object->Release();
    return S_OK;
  }
  result->vt = VT_DISPATCH;
  result->pdispVal = object;  // null: the object is not there
  return S_OK;
}

HRESULT GiveBool(VARIANT* result, bool value) {
  if (result) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
}

std::wstring TextArg(DISPPARAMS* params, HRESULT& hr) {
  VARIANT v;
  VariantInit(&v);
  hr = platform::com::GetDispatchArg(params, 0, VT_BSTR, &v);
  std::wstring out = SUCCEEDED(hr) && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
  VariantClear(&v);
  return out;
}

FunctionDispatch* MakeProject(const std::shared_ptr<Handlers>& h) {
  FunctionDispatch* project = FunctionDispatch::Create();
  project->Implements(kProjectIid);
  project->On(kSetIOFolder, [h](DISPPARAMS* p, VARIANT*) {
    HRESULT hr;
    const std::wstring folder = TextArg(p, hr);
    if (FAILED(hr)) return hr;
    if (h->set_io_folder) h->set_io_folder(folder);
    return S_OK;
  });
  project->On(kStartCalculation,
              [h](DISPPARAMS*, VARIANT* r) { return GiveBool(r, h->start && h->start()); });
  if (h->has_study_control) {
    FunctionDispatch* control = FunctionDispatch::Create();
    control->Implements(kStudyControlIid);
    control->On(kEraseAllDesigns, [h](DISPPARAMS*, VARIANT*) {
      if (h->erase) h->erase();
      return S_OK;
    });
    control->On(kStopCalculation, [h](DISPPARAMS* p, VARIANT*) {
      VARIANT v;
      VariantInit(&v);
      const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_I4, &v);
      if (FAILED(hr)) return hr;
      if (h->stop) h->stop(static_cast<int>(v.lVal));
      return S_OK;
    });
    project->Answer(kStudyControlIid, control);
    control->Release();
  }
  return project;
}

}  // namespace

IDispatch* MakeBaseApi(Handlers handlers) {
  auto h = std::make_shared<Handlers>(std::move(handlers));
  FunctionDispatch* base = FunctionDispatch::Create();
  base->Implements(kBaseApiIid);
  base->On(kLoadApi, [h](DISPPARAMS* p, VARIANT* r) {
    HRESULT hr;
    const std::wstring key = TextArg(p, hr);
    if (FAILED(hr)) return hr;
    return GiveBool(r, h->load_api ? h->load_api(key) : true);
  });
  base->On(kCadConnection, [h](DISPPARAMS*, VARIANT* r) {
    if (!h->has_cad_connection) return GiveObject(r, nullptr);
    FunctionDispatch* cad = FunctionDispatch::Create();
    cad->Implements(kCadConnectionIid);
    cad->On(kActiveDocument, [h](DISPPARAMS*, VARIANT* r2) {
      if (!h->has_document) return GiveObject(r2, nullptr);
      FunctionDispatch* document = FunctionDispatch::Create();
      document->Implements(kDocumentIid);
      document->On(kActiveConfiguration, [h](DISPPARAMS*, VARIANT* r3) {
        return GiveObject(r3, h->has_configuration ? FunctionDispatch::Create() : nullptr);
      });
      document->On(kActiveProject, [h](DISPPARAMS*, VARIANT* r3) {
        return GiveObject(r3, h->has_project ? MakeProject(h) : nullptr);
      });
      return GiveObject(r2, document);
    });
    return GiveObject(r, cad);
  });
  return base;
}

}  // namespace launch::product_api
