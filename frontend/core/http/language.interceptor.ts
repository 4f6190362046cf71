import { HttpInterceptorFn } from '@angular/common/http';
import { inject } from '@angular/core';

import { LanguageService } from '../language/language.service';
import { isApiAddress } from './api-address';

/** Lets the server answer its own texts (validation messages, labels) in the interface language. */
export const languageInterceptor: HttpInterceptorFn = (req, next) => {
  if (!isApiAddress(req.url)) {
    return next(req);
  }
  return next(req.clone({ setHeaders: { 'Accept-Language': inject(LanguageService).current() } }));
};
