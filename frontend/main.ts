import { registerLocaleData } from '@angular/common';
import localeFr from '@angular/common/locales/fr';
import { bootstrapApplication } from '@angular/platform-browser';

import { appConfig } from './app/app.config';
import { AppRoot } from './app/app-root';

// English ships with Angular; French dates and numbers need their data first.
registerLocaleData(localeFr);

bootstrapApplication(AppRoot, appConfig).catch((err: unknown) => console.error(err));
