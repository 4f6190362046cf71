/**
 * The icon names the client's sources show, for cutting the icon font down to
 * them (scripts/fonts.ts).
 *
 * A name is found where it is written:
 * - in a template, as the text of a `mat-icon` element, as a string in the
 *   element's interpolation (`{{ open ? 'expand_less' : 'expand_more' }}`),
 *   or as the value of an attribute or input whose name ends in "icon"
 *   (`icon="cloud_off"`, `[emptyIcon]="'medication'"`, `fontIcon`);
 * - in TypeScript, as a string given to a property, variable or parameter
 *   whose name ends in "icon" or "icons" (`icon: 'event'`, a table
 *   `CATEGORY_ICONS = { lab: 'biotech' }`) or returned by a function so named
 *   (`stockChipIcon`).
 * Where a template shows an icon that is not written there (`{{ item.icon }}`,
 * `[icon]="icon()"`), the value must come from a member so named, so that its
 * strings are found where they are written; anything else (`{{ row.kind }}`,
 * a pipe, a built string) is reported as a problem, since no one could tell
 * which icons it shows and the cut font would lack them.
 */
import {
  AST,
  ASTWithSource,
  Binary,
  BindingPipe,
  Call,
  Conditional,
  Interpolation,
  KeyedRead,
  LiteralPrimitive,
  NonNullAssert,
  ParenthesizedExpression,
  PropertyRead,
  SafeCall,
  SafeKeyedRead,
  SafePropertyRead,
  TmplAstBoundAttribute,
  TmplAstBoundText,
  TmplAstElement,
  TmplAstLetDeclaration,
  TmplAstRecursiveVisitor,
  TmplAstTemplate,
  TmplAstText,
  TmplAstTextAttribute,
  parseTemplate,
  tmplAstVisitAll,
} from '@angular/compiler';
import ts from 'typescript';

export interface SourceFile {
  /** As it should appear in messages, relative to the repository. */
  path: string;
  text: string;
}

export interface IconNames {
  /** Each name with the places ("file:line") that show it. */
  names: Map<string, string[]>;
  /** Places whose icon cannot be told from the sources. */
  problems: string[];
}

/** "icon", "emptyIcon", "categoryIcon", "NOTIFICATION_CATEGORY_ICONS"; not "favicon" or "mat-icon-button". */
export function isIconName(name: string): boolean {
  const words = name.replace(/([a-z0-9])([A-Z])/g, '$1 $2').split(/[\s_-]+/);
  return /^icons?$/i.test(words[words.length - 1]);
}

export function collectIconNames(files: readonly SourceFile[]): IconNames {
  const found: IconNames = { names: new Map(), problems: [] };
  const add = (name: string, place: string) => {
    const trimmed = name.trim();
    if (!trimmed) return; // an empty name shows no icon
    found.names.set(trimmed, [...(found.names.get(trimmed) ?? []), place]);
  };
  for (const file of files) {
    if (file.path.endsWith('.html')) {
      templateNames(file.text, file.path, 0, add, found.problems);
    } else if (file.path.endsWith('.ts')) {
      scriptNames(file, add, found.problems);
    }
  }
  return found;
}

type Add = (name: string, place: string) => void;

// --- templates ----------------------------------------------------------------

function templateNames(template: string, path: string, firstLine: number, add: Add, problems: string[]): void {
  const parsed = parseTemplate(template, path, { preserveWhitespaces: false });
  const place = (line: number) => `${path}:${firstLine + line + 1}`;
  for (const error of parsed.errors ?? []) problems.push(`${place(error.span.start.line)}: template does not parse: ${error.msg}`);

  const expression = (ast: AST, line: number, source: string) => {
    for (const bad of expressionNames(ast, (name) => add(name, place(line)))) {
      problems.push(`${place(line)}: cannot tell which icon "${source.trim()}" shows: ${bad}`);
    }
  };
  const attributes = (node: TmplAstElement | TmplAstTemplate) => {
    for (const attribute of node.attributes) {
      if (attribute instanceof TmplAstTextAttribute && isIconName(attribute.name)) {
        add(attribute.value, place(attribute.sourceSpan.start.line));
      }
    }
    for (const input of node.inputs) {
      if (input instanceof TmplAstBoundAttribute && isIconName(input.name) && input.value instanceof ASTWithSource) {
        expression(input.value.ast, input.sourceSpan.start.line, input.value.source ?? '');
      }
    }
  };

  class Visitor extends TmplAstRecursiveVisitor {
    override visitElement(element: TmplAstElement): void {
      attributes(element);
      if (element.name === 'mat-icon') {
        for (const child of element.children) {
          if (child instanceof TmplAstText) {
            add(child.value, place(child.sourceSpan.start.line));
          } else if (child instanceof TmplAstBoundText && child.value instanceof ASTWithSource) {
            expression(child.value.ast, child.sourceSpan.start.line, child.value.source ?? '');
          }
        }
      }
      super.visitElement(element);
    }

    override visitTemplate(template: TmplAstTemplate): void {
      attributes(template);
      super.visitTemplate(template);
    }

    override visitLetDeclaration(declaration: TmplAstLetDeclaration): void {
      if (isIconName(declaration.name) && declaration.value instanceof ASTWithSource) {
        expression(declaration.value.ast, declaration.sourceSpan.start.line, declaration.value.source ?? '');
      }
    }
  }
  tmplAstVisitAll(new Visitor(), parsed.nodes);
}

/**
 * Adds the names an expression can give; returns what in it gives names that
 * cannot be told (nothing when every part is a string or an icon member).
 */
function expressionNames(ast: AST, add: (name: string) => void): string[] {
  if (ast instanceof ASTWithSource) return expressionNames(ast.ast, add);
  if (ast instanceof Interpolation) return ast.expressions.flatMap((part) => expressionNames(part, add));
  if (ast instanceof LiteralPrimitive) {
    if (typeof ast.value === 'string') add(ast.value);
    return [];
  }
  if (ast instanceof Conditional) return [...expressionNames(ast.trueExp, add), ...expressionNames(ast.falseExp, add)];
  if (ast instanceof Binary && (ast.operation === '??' || ast.operation === '||')) {
    return [...expressionNames(ast.left, add), ...expressionNames(ast.right, add)];
  }
  if (ast instanceof Binary && ast.operation === '&&') return expressionNames(ast.right, add);
  if (ast instanceof ParenthesizedExpression || ast instanceof NonNullAssert) return expressionNames(ast.expression, add);
  if (ast instanceof PropertyRead || ast instanceof SafePropertyRead) {
    return isIconName(ast.name) || isIconMember(ast.receiver) ? [] : [`"${ast.name}" is not an icon member`];
  }
  if (ast instanceof KeyedRead || ast instanceof SafeKeyedRead) {
    return isIconMember(ast.receiver) ? [] : ['an entry of a table that is not an icon member'];
  }
  if (ast instanceof Call || ast instanceof SafeCall) {
    return isIconMember(ast.receiver) ? [] : ['a call of a function that is not named after an icon'];
  }
  if (ast instanceof BindingPipe) return [`the pipe "${ast.name}"`];
  return [`an expression of kind ${ast.constructor.name}`];
}

function isIconMember(ast: AST): boolean {
  if (ast instanceof PropertyRead || ast instanceof SafePropertyRead) return isIconName(ast.name) || isIconMember(ast.receiver);
  if (ast instanceof KeyedRead || ast instanceof SafeKeyedRead || ast instanceof NonNullAssert || ast instanceof ParenthesizedExpression) {
    return isIconMember(ast instanceof KeyedRead || ast instanceof SafeKeyedRead ? ast.receiver : ast.expression);
  }
  if (ast instanceof Call || ast instanceof SafeCall) return isIconMember(ast.receiver);
  return false;
}

// --- TypeScript ------------------------------------------------------------------

function scriptNames(file: SourceFile, add: Add, problems: string[]): void {
  const source = ts.createSourceFile(file.path, file.text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  const lineOf = (node: ts.Node) => source.getLineAndCharacterOfPosition(node.getStart(source)).line;
  const place = (node: ts.Node) => `${file.path}:${lineOf(node) + 1}`;

  const value = (node: ts.Expression): void => {
    for (const bad of valueNames(node, (literal) => add(literal.text, place(literal)))) {
      problems.push(`${place(bad)}: cannot tell which icon "${bad.getText(source)}" gives`);
    }
  };
  const returns = (body: ts.Node | undefined): void => {
    if (!body) return;
    if (!ts.isBlock(body)) return value(body as ts.Expression);
    const visit = (node: ts.Node): void => {
      if (ts.isFunctionLike(node)) return; // a nested function's returns are its own
      if (ts.isReturnStatement(node) && node.expression) value(node.expression);
      ts.forEachChild(node, visit);
    };
    ts.forEachChild(body, visit);
  };
  const valueNames = (node: ts.Expression, literal: (node: ts.StringLiteralLike) => void): ts.Node[] => {
    const inner = (n: ts.Expression) => valueNames(n, literal);
    if (ts.isStringLiteralLike(node)) {
      literal(node);
      return [];
    }
    if (ts.isParenthesizedExpression(node) || ts.isAsExpression(node) || ts.isSatisfiesExpression(node) || ts.isNonNullExpression(node) || ts.isTypeAssertionExpression(node)) {
      return inner(node.expression);
    }
    if (ts.isConditionalExpression(node)) return [...inner(node.whenTrue), ...inner(node.whenFalse)];
    if (ts.isBinaryExpression(node)) {
      const op = node.operatorToken.kind;
      if (op === ts.SyntaxKind.QuestionQuestionToken || op === ts.SyntaxKind.BarBarToken) return [...inner(node.left), ...inner(node.right)];
      if (op === ts.SyntaxKind.AmpersandAmpersandToken) return inner(node.right);
      return [node];
    }
    if (ts.isObjectLiteralExpression(node)) {
      return node.properties.flatMap((property) => {
        if (ts.isPropertyAssignment(property)) return inner(property.initializer);
        if (ts.isSpreadAssignment(property)) return inner(property.expression);
        if (ts.isShorthandPropertyAssignment(property)) return isIconName(property.name.text) ? [] : [property];
        return [property];
      });
    }
    if (ts.isArrayLiteralExpression(node)) return node.elements.flatMap((element) => (ts.isSpreadElement(element) ? inner(element.expression) : inner(element)));
    if (ts.isArrowFunction(node) || ts.isFunctionExpression(node)) {
      returns(node.body);
      return [];
    }
    if (ts.isCallExpression(node)) {
      // A function named after an icon is checked where it is written;
      // input('home'), signal('home'), computed(() => …) hand their argument on.
      return isIconExpression(node.expression) ? [] : node.arguments.flatMap((argument) => inner(argument));
    }
    if (isIconExpression(node)) return [];
    if (node.kind === ts.SyntaxKind.NullKeyword || node.kind === ts.SyntaxKind.TrueKeyword || node.kind === ts.SyntaxKind.FalseKeyword) return [];
    if (ts.isIdentifier(node) && node.text === 'undefined') return [];
    return [node];
  };

  const visit = (node: ts.Node): void => {
    const named = (name: ts.Node | undefined) => !!name && (ts.isIdentifier(name) || ts.isStringLiteral(name) || ts.isPrivateIdentifier(name)) && isIconName(name.text);
    if ((ts.isPropertyAssignment(node) || ts.isPropertyDeclaration(node) || ts.isVariableDeclaration(node) || ts.isParameter(node)) && named(node.name)) {
      const initializer = ts.isPropertyAssignment(node) ? node.initializer : node.initializer;
      if (initializer) value(initializer);
    } else if ((ts.isFunctionDeclaration(node) || ts.isMethodDeclaration(node) || ts.isGetAccessorDeclaration(node)) && named(node.name)) {
      returns(node.body);
    } else if (ts.isBinaryExpression(node) && node.operatorToken.kind === ts.SyntaxKind.EqualsToken && isIconExpression(node.left)) {
      value(node.right);
    } else if (ts.isCallExpression(node) && ts.isPropertyAccessExpression(node.expression) && node.expression.name.text === 'set' && isIconExpression(node.expression.expression)) {
      node.arguments.forEach(value); // a signal named after an icon given a new value
    } else if (ts.isDecorator(node)) {
      inlineTemplate(node);
    }
    ts.forEachChild(node, visit);
  };
  const inlineTemplate = (decorator: ts.Decorator) => {
    const call = decorator.expression;
    if (!ts.isCallExpression(call) || !ts.isIdentifier(call.expression) || call.expression.text !== 'Component') return;
    const options = call.arguments[0];
    if (!options || !ts.isObjectLiteralExpression(options)) return;
    for (const property of options.properties) {
      if (ts.isPropertyAssignment(property) && ts.isIdentifier(property.name) && property.name.text === 'template') {
        if (ts.isStringLiteralLike(property.initializer)) {
          templateNames(property.initializer.text, file.path, lineOf(property.initializer), add, problems);
        } else {
          problems.push(`${place(property)}: a template that is not one string cannot be read for its icons`);
        }
      }
    }
  };
  visit(source);
}

function isIconExpression(node: ts.Expression): boolean {
  if (ts.isIdentifier(node) || ts.isPrivateIdentifier(node)) return isIconName(node.text);
  if (ts.isPropertyAccessExpression(node)) return isIconName(node.name.text) || isIconExpression(node.expression);
  if (ts.isElementAccessExpression(node) || ts.isParenthesizedExpression(node) || ts.isAsExpression(node) || ts.isNonNullExpression(node)) {
    return isIconExpression(node.expression);
  }
  if (ts.isCallExpression(node)) return isIconExpression(node.expression);
  return false;
}
