import { SchemaPath, SchemaPathTree, applyWhen, min, required, validate } from '@angular/forms/signals';
import { translate } from '@jsverse/transloco';

import { refuseLongerThan } from '../../core/forms/length-limit';
import { BatchModel, MedicationModel, SplitModel, hasPacks, isValidBarcode } from '../../records/medication';

export const NAME_MAX_LENGTH = 200;
export const UNIT_MAX_LENGTH = 50;

/**
 * The base unit and its price, as the medication dialog and the split dialog
 * both ask for them.
 */
function unitRules(unit: SchemaPath<string>, unitPrice: SchemaPath<number | null>): void {
  required(unit, { message: translate('pharmacy.unitRequired') });
  refuseLongerThan(unit, UNIT_MAX_LENGTH, translate('pharmacy.unitTooLong'));
  min(unitPrice, 0, { message: translate('pharmacy.priceNotNegative') });
}

/** A maximum threshold is given unless the field was cleared. */
function isGiven(max: number | null | ''): max is number {
  return max !== null && max !== '';
}

/** The medication dialog's rules; the pack fields have theirs only while the dialog offers packs. */
export function medicationRules(path: SchemaPathTree<MedicationModel>): void {
  required(path.name, { message: translate('pharmacy.nameRequired') });
  refuseLongerThan(path.name, NAME_MAX_LENGTH, translate('pharmacy.nameTooLong'));

  const invalidBarcode = translate('pharmacy.scan.invalidBarcode');
  validate(path.barcode, ({ value }) => (isValidBarcode(value()) ? undefined : { kind: 'barcode', message: invalidBarcode }));

  unitRules(path.unit, path.unit_price);

  const unitsPerPackMin = translate('pharmacy.packaging.unitsPerPackMin');
  required(path.units_per_pack, { message: unitsPerPackMin });
  min(path.units_per_pack, 1, { message: unitsPerPackMin });

  const packUnitRequired = translate('pharmacy.packaging.packUnitRequired');
  const priceNotNegative = translate('pharmacy.priceNotNegative');
  applyWhen(
    path,
    ({ valueOf }) => hasPacks(valueOf(path.units_per_pack)),
    (packaged) => {
      validate(packaged.pack_unit, ({ value }) =>
        value().trim() === '' ? { kind: 'packUnit', message: packUnitRequired } : undefined,
      );
      min(packaged.pack_price, 0, { message: priceNotNegative });
    },
  );

  min(path.min_threshold, 0, { message: translate('pharmacy.minNotNegative') });

  const maxNotNegative = translate('pharmacy.maxNotNegative');
  const maxBelowMin = translate('pharmacy.maxBelowMin');
  validate(path.max_threshold, ({ value, valueOf }) => {
    const max = value();
    if (!isGiven(max)) {
      return undefined;
    }
    if (Number(max) < 0) {
      return { kind: 'min', message: maxNotNegative };
    }
    // A cleared minimum counts as no alert, that is 0.
    return Number(max) < Number(valueOf(path.min_threshold) ?? 0) ? { kind: 'maxBelowMin', message: maxBelowMin } : undefined;
  });
}

/** The split dialog's rules: a pack of at least two new units, and the new unit with its price. */
export function splitRules(path: SchemaPathTree<SplitModel>): void {
  const unitsPerPackMin = translate('pharmacy.split.unitsPerPackMin');
  required(path.units_per_pack, { message: unitsPerPackMin });
  min(path.units_per_pack, 2, { message: unitsPerPackMin });
  unitRules(path.unit, path.unit_price);
}

/** The batch receipt's rules. */
export function batchRules(path: SchemaPathTree<BatchModel>): void {
  required(path.batch_number, { message: translate('pharmacy.batch.numberRequired') });
  required(path.expiry_date, { message: translate('pharmacy.batch.expiryRequired') });
  required(path.received_date, { message: translate('pharmacy.batch.receivedRequired') });
  required(path.quantity, { message: translate('pharmacy.batch.quantityRequired') });
  min(path.quantity, 1, { message: translate('pharmacy.batch.quantityMin') });
  min(path.unit_cost, 0, { message: translate('pharmacy.batch.costNotNegative') });
}
