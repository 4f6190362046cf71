// The client's import boundaries, and nothing else: each layer imports only
// those below it, and a feature imports no other feature, so a change to one
// feature's insides cannot break another. From the bottom up: the
// dictionaries, `core` (HTTP, session, lists, display pieces), `records`
// (the clinic's records, label tables and services that several features
// use), `widgets` (what several features show: the patient picker, the scan
// dialog, the cash summary, the navigation), the features, and `app`, which
// puts routes and start-up together (with `main.ts`, which starts it).
import tsParser from '@typescript-eslint/parser';
import boundaries from 'eslint-plugin-boundaries';

const FEATURES = ['care', 'lab-hospital', 'management', 'pharmacy-billing', 'frame', 'portal'];
const LAYERS = {
  i18n: [],
  core: ['i18n'],
  records: ['core', 'i18n'],
  widgets: ['records', 'core', 'i18n'],
  ...Object.fromEntries(FEATURES.map((feature) => [feature, ['widgets', 'records', 'core', 'i18n']])),
  app: [...FEATURES, 'widgets', 'records', 'core', 'i18n'],
};

export default [
  {
    files: ['frontend/**/*.ts'],
    ignores: ['frontend/generated/**'],
    languageOptions: { parser: tsParser, ecmaVersion: 'latest', sourceType: 'module' },
    plugins: { boundaries },
    settings: {
      'boundaries/elements': [
        ...Object.keys(LAYERS).map((layer) => ({ type: layer, pattern: `frontend/${layer}` })),
      ],
      'boundaries/dependency-nodes': ['import', 'export', 'dynamic-import'],
      'boundaries/include': ['frontend/**/*.ts'],
      'import/resolver': { typescript: { project: 'tsconfig.json' } },
    },
    rules: {
      'boundaries/dependencies': [
        2,
        {
          default: 'disallow',
          policies: Object.entries(LAYERS).map(([layer, below]) => ({
            from: { element: { type: layer } },
            allow: { to: { element: { types: [layer, ...below] } } },
          })),
        },
      ],
    },
  },
];
