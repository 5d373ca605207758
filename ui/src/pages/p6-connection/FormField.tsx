// One labelled text field of the sign-in forms.
export function FormField({
  label,
  value,
  onChange,
  placeholder,
  secret = false,
  autoComplete,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** hidden text (a password or token), never offered for saving */
  secret?: boolean;
  autoComplete?: string;
}) {
  return (
    <label className="form-row">
      <span>{label}</span>
      <input
        className="input"
        type={secret ? "password" : "text"}
        autoComplete={secret ? "off" : autoComplete}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

/** The submit button of a sign-in form with its failure in red beside it. */
export function SignInButton({ running, runningLabel, disabled, error }: { running: boolean; runningLabel: string; disabled: boolean; error: string | null }) {
  return (
    <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
      <button type="submit" className="btn primary" disabled={disabled}>
        {running ? runningLabel : "Sign in and list projects"}
      </button>
      {error && <span style={{ color: "var(--bad)" }}>{error}</span>}
    </div>
  );
}
